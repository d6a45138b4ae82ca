/*
 * Creates a uniquely named directory with mkdtemp and keeps two paths for it: the path as made,
 * which callers see, and a path used for removal, made absolute with realpath when the made path
 * is relative. Moving hands both paths over and empties the source, so the moved-from object
 * removes nothing. release empties both paths, which keeps the tree on disk.
 */
#include "platform/temporary_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/file_util.h"

namespace platform {

Result<TemporaryDirectory> TemporaryDirectory::create(const std::string& pathTemplate) {
  std::vector<char> buffer(pathTemplate.begin(), pathTemplate.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    return fail("mkdtemp " + pathTemplate + ": " + std::strerror(errno));
  }
  std::string path(buffer.data());
  std::string removalPath = path;
  // A relative template gives a relative path; if realpath fails, the relative path is kept for
  // removal.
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
    // The tree this object already owns is removed before it takes over the other's, so assigning
    // over a live object does not leave its directory behind.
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
