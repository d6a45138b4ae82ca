#include "platform/temporary_directory.h"

#include <ftw.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  // Best effort: one entry that cannot go must not stop the rest.
  std::remove(path);
  return 0;
}

// Removes a tree without following symbolic links (FTW_PHYS), children first (FTW_DEPTH).
void removeTree(const std::string& path) { ::nftw(path.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS); }

}  // namespace

Result<TemporaryDirectory> TemporaryDirectory::create(const std::string& pathTemplate) {
  std::vector<char> buffer(pathTemplate.begin(), pathTemplate.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    return fail("mkdtemp " + pathTemplate + ": " + std::strerror(errno));
  }
  std::string path(buffer.data());
  std::string removalPath = path;
  if (path.front() != '/') {
    if (char* absolute = ::realpath(path.c_str(), nullptr)) {
      removalPath = absolute;
      std::free(absolute);
    }
  }
  return TemporaryDirectory(std::move(path), std::move(removalPath));
}

TemporaryDirectory::TemporaryDirectory(TemporaryDirectory&& other) noexcept
    : m_path(std::move(other.m_path)), m_removalPath(std::move(other.m_removalPath)) {
  other.m_path.clear();
  other.m_removalPath.clear();
}

TemporaryDirectory& TemporaryDirectory::operator=(TemporaryDirectory&& other) noexcept {
  if (this != &other) {
    if (!m_removalPath.empty()) {
      removeTree(m_removalPath);
    }
    m_path = std::move(other.m_path);
    m_removalPath = std::move(other.m_removalPath);
    other.m_path.clear();
    other.m_removalPath.clear();
  }
  return *this;
}

TemporaryDirectory::~TemporaryDirectory() {
  if (!m_removalPath.empty()) {
    removeTree(m_removalPath);
  }
}

std::string TemporaryDirectory::release() {
  std::string path = std::move(m_path);
  m_path.clear();
  m_removalPath.clear();
  return path;
}

}  // namespace platform
