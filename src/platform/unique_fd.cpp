#include "platform/unique_fd.h"

#include <unistd.h>

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset(other.release());
  }
  return *this;
}

int UniqueFd::release() {
  int fd = m_fd;
  m_fd = -1;
  return fd;
}

void UniqueFd::reset(int fd) {
  if (m_fd >= 0 && m_fd != fd) {
    // A failed close (EINTR included) still releases the descriptor on Linux:
    // retrying could close a descriptor another thread has just opened.
    ::close(m_fd);
  }
  m_fd = fd;
}

}  // namespace platform
