#include "platform/interrupt_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/file_util.h"

namespace platform {
namespace {

// Everything the handler reads is fixed-size and written with the signals
// blocked, so the handler never sees a half-made entry.
// Enough for every parallel job's working directory beside the run's own files.
constexpr int kSlots = 64;
constexpr std::size_t kPathSize = 4096;
char g_paths[kSlots][kPathSize];
// Guards the choice of a free slot between threads; the handler takes no lock.
std::mutex g_slotsMutex;
volatile sig_atomic_t g_used[kSlots];
// The paths registered when an interruption began, copied by its handler: a
// thread whose child the handler ends returns from its work and unregisters
// its path before the handler could remove it.
char g_removing[kSlots][kPathSize];
// The running children and forked jobs, one slot each; several threads may run
// one at a time each, beside up to 64 jobs. Lock-free atomics, so the handler
// may read them.
constexpr int kChildSlots = 128;
std::atomic<pid_t> g_children[kChildSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free);
// While a CaughtInterruption lives, the handler records its signal here instead of ending the process.
volatile sig_atomic_t g_catching = 0;
volatile sig_atomic_t g_caught = 0;
// Set by the handler before it ends anything: no StartGuard allows a start
// afterwards. The guards alive are counted, so that the handler reads the
// tables only once every start that began before it is on record. Both
// sequentially consistent: a guard either sees the flag or is counted.
std::atomic<int> g_interrupted{0};
std::atomic<int> g_startsUnderWay{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::once_flag g_installed;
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

// Ends the running children's process groups and waits until no process of
// them is left, so that nothing they started writes on once the clean-up has
// run: SIGTERM first, SIGKILL for whatever still runs after a grace period, and
// a bound on the whole wait. Orphaned members come to us (we are their
// subreaper), so reaping them here also clears zombies that no init would reap.
void endChildGroups() {
  pid_t groups[kChildSlots];
  int count = 0;
  for (auto& slot : g_children) {
    const pid_t group = slot.load();
    if (group > 0) {
      groups[count++] = group;
      ::kill(-group, SIGTERM);
    }
  }
  constexpr int kTicks = 1000;  // of 10 ms
  constexpr int kKillTick = 500;
  const timespec tick{0, 10'000'000};
  for (int tickCount = 0; tickCount < kTicks && count > 0; ++tickCount) {
    for (int i = 0; i < count;) {
      while (::waitpid(-groups[i], nullptr, WNOHANG) > 0) {
      }
      if (::kill(-groups[i], 0) != 0 && errno == ESRCH) {
        groups[i] = groups[--count];
        continue;
      }
      if (tickCount == kKillTick) {
        ::kill(-groups[i], SIGKILL);
      }
      ++i;
    }
    if (count > 0) {
      ::nanosleep(&tick, nullptr);
    }
  }
}

// Refuses every later start and waits, boundedly, for the ones under way in
// other threads (this one holds none: a guard blocks the signals).
void stopStarts() {
  g_interrupted.store(1);
  constexpr int kTicks = 200;  // of 10 ms
  const timespec tick{0, 10'000'000};
  for (int count = 0; count < kTicks && g_startsUnderWay.load() > 0; ++count) {
    ::nanosleep(&tick, nullptr);
  }
}

extern "C" void onInterruption(int signal) {
  const int savedErrno = errno;
  // A caught interruption lets the run go on to its own clean-up, which may
  // start children (an unmount): starts stay allowed then.
  int removing = 0;
  if (!g_catching) {
    stopStarts();
    for (int slot = 0; slot < kSlots; ++slot) {
      if (g_used[slot]) {
        std::memcpy(g_removing[removing++], g_paths[slot], kPathSize);
      }
    }
  }
  endChildGroups();
  if (g_catching) {
    g_caught = signal;
    errno = savedErrno;
    return;
  }
  for (int entry = 0; entry < removing; ++entry) {
    removeTreeAt(AT_FDCWD, g_removing[entry], 0);
  }
  // The signal is blocked while its handler runs: raised again with the
  // default action, it ends the process as it would have without us.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

void installInterruptionHandlers() {
  // Threads that start children at once install the handlers once between them.
  std::call_once(g_installed, [] {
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
  });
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
  const std::lock_guard lock(g_slotsMutex);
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

StartGuard::StartGuard() {
  installInterruptionHandlers();
  g_startsUnderWay.fetch_add(1);
  m_allowed = g_interrupted.load() == 0;
}

StartGuard::~StartGuard() { g_startsUnderWay.fetch_sub(1); }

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

bool addInterruptibleChild(pid_t child) {
  for (auto& slot : g_children) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, child)) {
      return true;
    }
  }
  return false;
}

void removeInterruptibleChild(pid_t child) {
  for (auto& slot : g_children) {
    pid_t expected = child;
    if (slot.compare_exchange_strong(expected, 0)) {
      return;
    }
  }
}

void resetInterruptionStateAfterFork() {
  for (int slot = 0; slot < kSlots; ++slot) {
    g_used[slot] = 0;
  }
  for (auto& slot : g_children) {
    slot.store(0);
  }
  g_catching = 0;
  g_caught = 0;
  g_interrupted.store(0);
  g_startsUnderWay.store(0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

}  // namespace platform
