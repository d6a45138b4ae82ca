#pragma once

namespace platform {

// Owns one file descriptor and closes it when destroyed; move-only.
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  // Returns the descriptor, -1 when none is owned.
  int get() const { return m_fd; }
  // Tells whether a descriptor is owned.
  explicit operator bool() const { return m_fd >= 0; }
  // Gives up ownership and returns the descriptor.
  int release();
  // Closes the owned descriptor (if any) and takes fd.
  void reset(int fd = -1);

private:
  int m_fd = -1;
};

}  // namespace platform
