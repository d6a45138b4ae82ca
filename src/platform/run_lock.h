#pragma once

#include <memory>
#include <string>

#include "platform/interrupt_cleanup.h"
#include "platform/result.h"
#include "platform/unique_fd.h"

namespace platform {

// Why a run lock was not taken.
struct LockError {
  bool heldByAnother = false;  // another process holds it; otherwise it could not be made or locked
  std::string message;         // "lock PATH is held by another process", or "lock PATH: reason"
};

// Holds the exclusive lock of one run on a lock file (flock), so that a second
// run on the same workspace or workbook stops instead of mixing its writes with
// ours. The file is made when needed and removed when the lock is let go, or
// when an interruption ends the process; move-only.
class RunLock {
public:
  // Takes the lock on the file at path without waiting.
  static tl::expected<RunLock, LockError> acquire(const std::string& path);

  RunLock(RunLock&& other) noexcept = default;
  // Not assignable: replacing a held lock would let it go without removing its file.
  RunLock& operator=(RunLock&& other) = delete;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  // Removes the lock file, then lets the lock go.
  ~RunLock();

private:
  RunLock(std::string path, UniqueFd fd);
  std::string m_path;  // absolute, so a change of directory cannot misdirect the removal
  UniqueFd m_fd;
  std::unique_ptr<InterruptRemoval> m_interruptRemoval;
};

// Closes, in a freshly forked copy of this process, its copies of the held
// locks' descriptors: a lock belongs to the run, and a copy that outlives the
// run must not keep the next run out.
void closeRunLocksAfterFork();

}  // namespace platform
