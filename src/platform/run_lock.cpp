#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/file_util.h"

namespace platform {
namespace {

// The descriptors of the held locks, plus one (0: a free slot), for a forked
// copy to close; lock-free, as a copy of a threaded process may read them.
constexpr int kMostLocks = 8;
std::atomic<int> g_heldLocks[kMostLocks];

void recordHeldLock(int fd) {
  for (auto& slot : g_heldLocks) {
    int empty = 0;
    if (slot.compare_exchange_strong(empty, fd + 1)) {
      return;
    }
  }
}

void forgetHeldLock(int fd) {
  for (auto& slot : g_heldLocks) {
    int expected = fd + 1;
    if (slot.compare_exchange_strong(expected, 0)) {
      return;
    }
  }
}

bool sameFile(const struct stat& first, const struct stat& second) {
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Tells whether path still names the file that fd has open.
bool namesOpenFile(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && sameFile(named, open);
}

}  // namespace

tl::expected<RunLock, LockError> RunLock::acquire(const std::string& path) {
  const auto cannotLock = [&path](int error) {
    return tl::unexpected<LockError>(LockError{false, "lock " + path + ": " + std::strerror(error)});
  };
  // A holder removes the file before it lets the lock go, so a lock taken on a
  // file that no longer has the name is worth nothing: take the new one.
  for (;;) {
    // O_NOFOLLOW: a link planted under the lock's name must not make us create
    // or lock some other file.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) {
      return cannotLock(errno);
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        return tl::unexpected<LockError>(LockError{true, "lock " + path + " is held by another process"});
      }
      if (errno == EINTR) {
        continue;
      }
      return cannotLock(errno);
    }
    if (namesOpenFile(path, fd.get())) {
      return RunLock(absolutePath(path), std::move(fd));
    }
  }
}

RunLock::RunLock(std::string path, UniqueFd fd)
    : m_path(std::move(path)), m_fd(std::move(fd)), m_interruptRemoval(std::make_unique<InterruptRemoval>(m_path)) {
  recordHeldLock(m_fd.get());
}

RunLock::~RunLock() {
  if (!m_fd) {
    return;  // moved from
  }
  // Unregistered first: once our file is gone, its name may be another run's.
  m_interruptRemoval.reset();
  // Only while we hold the lock, and only our own file: another run's file
  // under the same name (after someone removed ours) stays.
  if (namesOpenFile(m_path, m_fd.get())) {
    ::unlink(m_path.c_str());
  }
  forgetHeldLock(m_fd.get());
}

void closeRunLocksAfterFork() {
  for (auto& slot : g_heldLocks) {
    const int fd = slot.exchange(0) - 1;
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

}  // namespace platform
