#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace platform {

// Registers a temporary file or directory tree for removal should SIGINT,
// SIGTERM or SIGHUP end the process while the guard lives; the owner still
// removes it as usual otherwise. The first guard installs the handlers, which
// first end the running children's process groups and wait for them.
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
// came meanwhile takes effect when the outermost guard ends. Children run in
// process groups of their own: a terminal's Ctrl-C reaches only this process,
// and the children started meanwhile run to their end.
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

// Holds back SIGINT, SIGTERM and SIGHUP in the calling thread while alive and
// tells whether a child may still be started, or a path made and registered:
// no longer once an interruption has begun. The interruption's clean-up waits
// (2 s at most) until no guard is alive before it reads what is recorded, so
// whatever is started and recorded under a guard is ended or removed with the
// rest, whichever thread did it. Start the child, or make and register the
// path, and record it before the guard ends.
class StartGuard {
public:
  // Blocks the three signals and checks for an interruption under way.
  StartGuard();
  // Lets the clean-up go on, then restores the signal mask.
  ~StartGuard();
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;

  // Tells whether the start may go ahead.
  [[nodiscard]] bool allowed() const { return m_allowed; }

private:
  DeferredInterruption m_hold;
  bool m_allowed = false;
};

// Installs, once per process, the handlers of SIGINT, SIGTERM and SIGHUP (those
// not ignored): they end the running children's process groups and wait for them,
// remove the registered paths, then let the signal end the process. Also makes
// this process the subreaper of its children's children.
void installInterruptionHandlers();

// Catches SIGINT, SIGTERM and SIGHUP while alive, for work that must finish its
// own cleanup (an unmount through sudo) before the process ends: the running child
// is still stopped, but the signal is only recorded; the guard's end raises it again.
// One guard at a time.
class CaughtInterruption {
public:
  // Starts catching the three signals.
  CaughtInterruption();
  // Stops catching them and raises the signal that came meanwhile, if any.
  ~CaughtInterruption();
  CaughtInterruption(const CaughtInterruption&) = delete;
  CaughtInterruption& operator=(const CaughtInterruption&) = delete;

  // Tells whether one of the signals came while the guard lived.
  bool caught() const;
};

// Records a running child process or forked job, leader of its own process
// group, that an interruption ends first; the process runner calls it when the
// child starts. Up to 128 at once (one per thread running a child, beside up to
// 64 jobs); false when the table is full.
bool addInterruptibleChild(pid_t child);

// Forgets a child or job recorded by addInterruptibleChild, once it has been waited for.
void removeInterruptibleChild(pid_t child);

// Drops, in a freshly forked job, the paths, child and jobs its parent
// registered (they are the parent's to clean up) and any interruption under
// way in the parent, and makes the job the subreaper of its own descendants,
// so that its interruption can reap them.
void resetInterruptionStateAfterFork();

}  // namespace platform
