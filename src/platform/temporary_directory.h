#pragma once

#include <string>

#include "platform/result.h"

namespace platform {

// Owns a directory made with mkdtemp and removes the whole tree when destroyed;
// move-only.
class TemporaryDirectory {
public:
  // Makes a fresh directory from a mkdtemp template ending in "XXXXXX".
  [[nodiscard]] static Result<TemporaryDirectory> create(const std::string& pathTemplate);

  TemporaryDirectory(TemporaryDirectory&& other) noexcept;
  TemporaryDirectory& operator=(TemporaryDirectory&& other) noexcept;
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  // Returns the directory's path.
  const std::string& path() const { return m_path; }
  // Keeps the directory on destruction and returns its path.
  std::string release();

private:
  TemporaryDirectory(std::string path, std::string removalPath)
      : m_path(std::move(path)), m_removalPath(std::move(removalPath)) {}
  std::string m_path;
  std::string m_removalPath;  // absolute, so a later change of directory cannot misdirect the removal
};

}  // namespace platform
