#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace platform {

// Registers a temporary file or directory tree for removal should SIGINT,
// SIGTERM or SIGHUP end the process while the guard lives; the owner still
// removes it as usual otherwise. The first guard installs the handlers, which
// also stop the running child process before the signal ends the process.
class InterruptRemoval {
public:
  // Registers path (made absolute now, so a later change of directory cannot
  // misdirect the removal); a path that does not fit the table is not registered.
  explicit InterruptRemoval(const std::string& path);
  ~InterruptRemoval();
  InterruptRemoval(const InterruptRemoval&) = delete;
  InterruptRemoval& operator=(const InterruptRemoval&) = delete;

private:
  int m_slot = -1;
};

// Holds back SIGINT, SIGTERM and SIGHUP while alive, for work whose cleanup
// cannot run inside a signal handler (an unmount through sudo); a signal that
// came meanwhile takes effect when the outermost guard ends. Child processes
// still receive these signals.
class DeferredInterruption {
public:
  // Blocks the three signals.
  DeferredInterruption();
  // Restores the signal mask from before, delivering a held-back signal.
  ~DeferredInterruption();
  DeferredInterruption(const DeferredInterruption&) = delete;
  DeferredInterruption& operator=(const DeferredInterruption&) = delete;

private:
  sigset_t m_previous;
  bool m_active = false;
};

// Records the child process that an interruption stops first (0: none); the
// process runner calls it around each child's life.
void setInterruptibleChild(pid_t child);

}  // namespace platform
