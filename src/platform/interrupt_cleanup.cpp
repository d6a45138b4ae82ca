#include "platform/interrupt_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/file_util.h"

namespace platform {
namespace {

// Everything the handler reads is fixed-size and written with the signals
// blocked, so the handler never sees a half-made entry.
constexpr int kSlots = 16;
constexpr std::size_t kPathSize = 4096;
char g_paths[kSlots][kPathSize];
volatile sig_atomic_t g_used[kSlots];
volatile pid_t g_child = 0;
// Forked jobs, each leading its process group; 0 marks a free slot.
constexpr int kJobSlots = 64;
volatile pid_t g_jobs[kJobSlots];
// While a CaughtInterruption lives, the handler records its signal here instead of ending the process.
volatile sig_atomic_t g_catching = 0;
volatile sig_atomic_t g_caught = 0;
bool g_installed = false;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interruptionSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) {
    sigaddset(&set, signal);
  }
  return set;
}

// Removes a file or a whole tree with system calls only (no allocation), as a
// signal handler must; symbolic links are removed, never followed.
void removeTreeAt(int directory, const char* name, int depth) {
  if (::unlinkat(directory, name, 0) == 0 || (errno != EISDIR && errno != EPERM) || depth > 64) {
    return;
  }
  const int fd = ::openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  alignas(8) char buffer[2048];
  // Entries removed while reading can hide others, so read again until a pass removes nothing.
  for (bool removed = true; removed;) {
    removed = false;
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
      const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      for (long offset = 0; offset < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
        offset += entry->d_reclen;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
          continue;
        }
        removeTreeAt(fd, entry->d_name, depth + 1);
        removed = true;
      }
    }
  }
  ::close(fd);
  ::unlinkat(directory, name, AT_REMOVEDIR);
}

// Ends the process groups of the running child and of the forked jobs and
// waits until no process of them is left, so that nothing they started writes
// on once the clean-up has run: SIGTERM first, SIGKILL for whatever still runs
// after a grace period, and a bound on the whole wait. Orphaned members come
// to us (we are their subreaper), so reaping them here also clears zombies
// that no init would reap.
void endChildGroups() {
  pid_t groups[kJobSlots + 1];
  int count = 0;
  if (g_child > 0) {
    groups[count++] = g_child;
  }
  for (int slot = 0; slot < kJobSlots; ++slot) {
    if (g_jobs[slot] > 0) {
      groups[count++] = g_jobs[slot];
    }
  }
  for (int index = 0; index < count; ++index) {
    ::kill(-groups[index], SIGTERM);
  }
  constexpr int kTicks = 1000;  // of 10 ms
  constexpr int kKillTick = 500;
  const timespec tick{0, 10'000'000};
  for (int tickCount = 0; tickCount < kTicks; ++tickCount) {
    bool alive = false;
    for (int index = 0; index < count; ++index) {
      while (::waitpid(-groups[index], nullptr, WNOHANG) > 0) {
      }
      if (::kill(-groups[index], 0) == 0 || errno != ESRCH) {
        alive = true;
        if (tickCount == kKillTick) {
          ::kill(-groups[index], SIGKILL);
        }
      }
    }
    if (!alive) {
      return;
    }
    ::nanosleep(&tick, nullptr);
  }
}

extern "C" void onInterruption(int signal) {
  const int savedErrno = errno;
  endChildGroups();
  if (g_catching) {
    g_caught = signal;
    errno = savedErrno;
    return;
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    if (g_used[slot]) {
      removeTreeAt(AT_FDCWD, g_paths[slot], 0);
    }
  }
  // The signal is blocked while its handler runs: raised again with the
  // default action, it ends the process as it would have without us.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

void installInterruptionHandlers() {
  if (g_installed) {
    return;
  }
  g_installed = true;
  // Children of the children we start come to us when their parent dies, so
  // that an interruption can wait for them too.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  for (int signal : kSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = onInterruption;
    action.sa_mask = interruptionSignals();
    ::sigaction(signal, &action, nullptr);
  }
}

InterruptRemoval::InterruptRemoval(const std::string& path) {
  const std::string absolute = absolutePath(path);
  if (absolute.size() >= kPathSize) {
    return;
  }
  const sigset_t signals = interruptionSignals();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous);
  installInterruptionHandlers();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!g_used[slot]) {
      std::memcpy(g_paths[slot], absolute.c_str(), absolute.size() + 1);
      g_used[slot] = 1;
      m_slot = slot;
      break;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

InterruptRemoval::~InterruptRemoval() {
  if (m_slot >= 0) {
    g_used[m_slot] = 0;
  }
}

DeferredInterruption::DeferredInterruption() {
  const sigset_t signals = interruptionSignals();
  m_active = ::pthread_sigmask(SIG_BLOCK, &signals, &m_previous) == 0;
}

DeferredInterruption::~DeferredInterruption() {
  if (m_active) {
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
  }
}

CaughtInterruption::CaughtInterruption() {
  const sigset_t signals = interruptionSignals();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous);
  installInterruptionHandlers();
  g_caught = 0;
  g_catching = 1;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

CaughtInterruption::~CaughtInterruption() {
  g_catching = 0;
  const int signal = g_caught;
  g_caught = 0;
  if (signal != 0) {
    ::raise(signal);
  }
}

bool CaughtInterruption::caught() const { return g_caught != 0; }

void setInterruptibleChild(pid_t child) { g_child = child; }

bool addInterruptibleJob(pid_t job) {
  for (int slot = 0; slot < kJobSlots; ++slot) {
    if (g_jobs[slot] == 0) {
      g_jobs[slot] = job;
      return true;
    }
  }
  return false;
}

void removeInterruptibleJob(pid_t job) {
  for (int slot = 0; slot < kJobSlots; ++slot) {
    if (g_jobs[slot] == job) {
      g_jobs[slot] = 0;
    }
  }
}

void resetInterruptionStateAfterFork() {
  for (int slot = 0; slot < kSlots; ++slot) {
    g_used[slot] = 0;
  }
  for (int slot = 0; slot < kJobSlots; ++slot) {
    g_jobs[slot] = 0;
  }
  g_child = 0;
  g_catching = 0;
  g_caught = 0;
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

}  // namespace platform
