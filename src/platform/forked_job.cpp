#include "platform/forked_job.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

#include "platform/interrupt_cleanup.h"
#include "platform/run_lock.h"

namespace platform {
namespace {

constexpr int kBodyThrew = 70;

// Runs in the child: never returns, never unwinds into the parent's code.
[[noreturn]] void runChild(const std::function<int()>& body, int outputFd, int errorFd, const sigset_t& mask,
                           pid_t parent) {
  ::setpgid(0, 0);
  // Nobody reads a job whose parent has died: it ends as an interrupted run
  // does, its tools' groups ended first (SIGKILL where SIGTERM is ignored).
  struct sigaction terminate {};
  ::sigaction(SIGTERM, nullptr, &terminate);
  ::prctl(PR_SET_PDEATHSIG, terminate.sa_handler == SIG_IGN ? SIGKILL : SIGTERM);
  // The parent may have died before the request: then no signal ever comes.
  if (::getppid() != parent) {
    ::_exit(kBodyThrew);
  }
  closeRunLocksAfterFork();
  resetInterruptionStateAfterFork();
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(outputFd, STDOUT_FILENO) < 0 ||
      ::dup2(errorFd, STDERR_FILENO) < 0) {
    ::_exit(kBodyThrew);
  }
  int status = kBodyThrew;
  try {
    status = body();
  } catch (...) {
    status = kBodyThrew;
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // No destructors, no exit handlers: whatever the parent owns (a run lock,
  // temporary files) stays the parent's.
  ::_exit(status);
}

}  // namespace

ForkedJob::ForkedJob(pid_t pid, UniqueFd outputFd, UniqueFd errorFd)
    : m_pid(pid), m_outputFd(std::move(outputFd)), m_errorFd(std::move(errorFd)) {}

Result<std::unique_ptr<ForkedJob>> ForkedJob::start(const std::function<int()>& body) {
  int outputPipe[2];
  int errorPipe[2];
  if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
    return fail(std::string("pipe: ") + std::strerror(errno));
  }
  UniqueFd outputRead(outputPipe[0]);
  UniqueFd outputWrite(outputPipe[1]);
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    return fail(std::string("pipe: ") + std::strerror(errno));
  }
  UniqueFd errorRead(errorPipe[0]);
  UniqueFd errorWrite(errorPipe[1]);

  // Text still buffered here would be written twice, once by each process.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);

  // The job gets the signal mask of now; the interruptions are held back
  // until it is on record, so that none can miss it.
  sigset_t mask;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  const pid_t parent = ::getpid();
  pid_t pid = -1;
  int forkError = 0;
  bool recorded = false;
  {
    const StartGuard starting;
    if (!starting.allowed()) {
      return fail("interrupted");
    }
    pid = ::fork();
    if (pid == 0) {
      runChild(body, outputWrite.get(), errorWrite.get(), mask, parent);
    }
    forkError = errno;
    if (pid > 0) {
      // Also set here: whichever of parent and child comes first makes the group.
      ::setpgid(pid, pid);
      recorded = addInterruptibleChild(pid);
    }
  }
  if (pid < 0) {
    return fail(std::string("fork: ") + std::strerror(forkError));
  }
  // Our copies of the write ends must go, or the job's end never shows.
  outputWrite.reset();
  errorWrite.reset();
  std::unique_ptr<ForkedJob> job(new ForkedJob(pid, std::move(outputRead), std::move(errorRead)));
  if (!recorded) {
    return fail("too many jobs at once for the interruption table");
  }
  return job;
}

ForkedJob::~ForkedJob() {
  if (m_finished) {
    return;
  }
  m_outputFd.reset();
  m_errorFd.reset();
  ::kill(-m_pid, SIGTERM);
  constexpr int kTicks = 1000;  // of 10 ms
  const timespec tick{0, 10'000'000};
  // Ended but not reaped, the job keeps its pid: it leaves the interruption
  // table before the reaping frees the pid for another process's group.
  siginfo_t ended{};
  for (int count = 0;
       ::waitid(P_PID, static_cast<id_t>(m_pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
       ++count) {
    if (count == kTicks) {
      ::kill(-m_pid, SIGKILL);
    }
    ::nanosleep(&tick, nullptr);
  }
  removeInterruptibleChild(m_pid);
  ::waitpid(m_pid, nullptr, 0);
}

std::string ForkedJob::endText() const {
  if (m_termSignal != 0) {
    return "signal " + std::to_string(m_termSignal);
  }
  return "exit status " + std::to_string(m_exitStatus);
}

void ForkedJob::drain(UniqueFd& fd, int stream) {
  char buffer[65536];
  const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
  if (got > 0) {
    m_output.push_back({stream, std::string(buffer, static_cast<std::size_t>(got))});
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    fd.reset();
  }
}

void ForkedJob::reapWhenDone() {
  if (m_finished || m_outputFd || m_errorFd) {
    return;
  }
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(m_pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  // Off the table before the reaping frees the pid for another process's group.
  removeInterruptibleChild(m_pid);
  int status = 0;
  while (::waitpid(m_pid, &status, 0) < 0) {
    if (errno != EINTR) {
      break;
    }
  }
  m_finished = true;
  if (WIFEXITED(status)) {
    m_exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    m_termSignal = WTERMSIG(status);
  }
}

void waitForAnyJob(const std::vector<ForkedJob*>& jobs) {
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::pair<ForkedJob*, int>> owners;  // job and stream of each entry
    for (ForkedJob* job : jobs) {
      if (job->m_finished) {
        continue;
      }
      if (job->m_outputFd) {
        fds.push_back({job->m_outputFd.get(), POLLIN, 0});
        owners.emplace_back(job, STDOUT_FILENO);
      }
      if (job->m_errorFd) {
        fds.push_back({job->m_errorFd.get(), POLLIN, 0});
        owners.emplace_back(job, STDERR_FILENO);
      }
    }
    if (fds.empty()) {
      return;
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    bool anyFinished = false;
    for (std::size_t index = 0; index < fds.size(); ++index) {
      if (fds[index].revents == 0) {
        continue;
      }
      auto [job, stream] = owners[index];
      job->drain(stream == STDOUT_FILENO ? job->m_outputFd : job->m_errorFd, stream);
      job->reapWhenDone();
      anyFinished = anyFinished || job->m_finished;
    }
    if (anyFinished) {
      return;
    }
  }
}

}  // namespace platform
