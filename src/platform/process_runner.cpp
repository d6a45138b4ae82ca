#include "platform/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform/interrupt_cleanup.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace platform {
namespace {

// Owns posix_spawn's helper objects so every early return releases them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Blocks SIGPIPE in this thread while we feed a child that may stop reading:
// the failed write then reports EPIPE instead of killing us. A SIGPIPE raised
// meanwhile is consumed before the old mask comes back.
class SigpipeBlock {
public:
  SigpipeBlock() {
    sigemptyset(&m_pipeSet);
    sigaddset(&m_pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &m_pipeSet, &m_old);
    m_wasBlocked = sigismember(&m_old, SIGPIPE) == 1;
    sigset_t pending;
    sigemptyset(&pending);
    m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeBlock() {
    if (!m_wasBlocked && !m_wasPending) {
      sigset_t pending;
      sigemptyset(&pending);
      if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        timespec zero{};
        while (sigtimedwait(&m_pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
  sigset_t m_pipeSet;
  sigset_t m_old;
  bool m_wasBlocked = false;
  bool m_wasPending = false;
};

ProcessResult startFailure(int error) {
  ProcessResult result;
  result.started = false;
  result.startError = std::strerror(error);
  return result;
}

// Feeds the input and drains the output together: doing one after the other
// deadlocks as soon as both pipes fill up.
void exchange(int inputFd, const std::string* input, int outputFd, std::string& output) {
  SigpipeBlock sigpipeBlock;
  UniqueFd in(inputFd);
  UniqueFd out(outputFd);
  std::size_t offset = 0;
  if (in && input->empty()) {
    in.reset();
  }
  char buffer[65536];
  while (in || out) {
    pollfd fds[2];
    nfds_t count = 0;
    int inIndex = -1;
    int outIndex = -1;
    if (in) {
      inIndex = static_cast<int>(count);
      fds[count++] = pollfd{in.get(), POLLOUT, 0};
    }
    if (out) {
      outIndex = static_cast<int>(count);
      fds[count++] = pollfd{out.get(), POLLIN, 0};
    }
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if (inIndex >= 0 && fds[inIndex].revents != 0) {
      ssize_t written = ::write(in.get(), input->data() + offset, input->size() - offset);
      if (written > 0) {
        offset += static_cast<std::size_t>(written);
        if (offset == input->size()) {
          in.reset();  // end of input for the child
        }
      } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
        in.reset();  // EPIPE: the child does not want the rest
      }
    }
    if (outIndex >= 0 && fds[outIndex].revents != 0) {
      ssize_t got = ::read(out.get(), buffer, sizeof buffer);
      if (got > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        out.reset();
      }
    }
  }
}

// Returns our environment without the named variables; the pointers stay valid
// while the environment is not changed.
std::vector<char*> environmentWithout(const std::vector<std::string>& names) {
  std::vector<char*> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      result.push_back(*entry);
    }
  }
  result.push_back(nullptr);
  return result;
}

// Gives the child default dispositions for the signals we may ignore or block
// here, our signal mask without any of our temporary blocks, and a process
// group of its own.
void setChildSignals(SpawnSetup& setup) {
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  sigdelset(&mask, SIGPIPE);
  sigdelset(&mask, SIGXFSZ);
  // A caller holding back interruptions (DeferredInterruption) still lets its
  // children be interrupted.
  sigdelset(&mask, SIGINT);
  sigdelset(&mask, SIGTERM);
  sigdelset(&mask, SIGHUP);
  posix_spawnattr_setsigmask(&setup.attributes, &mask);
  // A group of its own, so that an interruption can end the child together
  // with whatever it started (apt's dpkg-source, tar) before anything is removed.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
}

// Both ends of the pipes that connect us to a child's standard streams; the
// child's ends are closed here as soon as it has started.
struct ChildPipes {
  UniqueFd inputRead;
  UniqueFd inputWrite;
  UniqueFd outputRead;
  UniqueFd outputWrite;
};

// Makes the pipes the request needs and arranges the child's standard input,
// output and error; returns the errno of a pipe that cannot be made, else 0.
int connectStdio(const ProcessRequest& request, SpawnSetup& setup, ChildPipes& pipes) {
  if (request.input) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      return errno;
    }
    pipes.inputRead.reset(fds[0]);
    pipes.inputWrite.reset(fds[1]);
    // Non-blocking, so a full pipe never stalls the reading of the output.
    ::fcntl(pipes.inputWrite.get(), F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_adddup2(&setup.actions, pipes.inputRead.get(), STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }

  if (request.output == OutputMode::Discard) {
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    return 0;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return errno;
  }
  pipes.outputRead.reset(fds[0]);
  pipes.outputWrite.reset(fds[1]);
  if (request.output == OutputMode::StderrOnly) {
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, pipes.outputWrite.get(), STDERR_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&setup.actions, pipes.outputWrite.get(), STDOUT_FILENO);
    if (request.output == OutputMode::Combined) {
      // One pipe for both keeps the order in which the child wrote.
      posix_spawn_file_actions_adddup2(&setup.actions, pipes.outputWrite.get(), STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
  }
  return 0;
}

// Starts the child and records it for interruption clean-up; returns
// posix_spawnp's error, 0 when the child runs.
int spawnChild(const ProcessRequest& request, SpawnSetup& setup, ChildPipes& pipes, pid_t& pid) {
  if (!request.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&setup.actions, request.workingDirectory.c_str());
  }

  std::vector<char*> argv;
  argv.reserve(request.argv.size() + 1);
  for (const std::string& argument : request.argv) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  std::vector<char*> environment;
  if (!request.unsetEnvironment.empty()) {
    environment = environmentWithout(request.unsetEnvironment);
  }

  // An interruption between the start and the record of the child would
  // leave the child, outside our process group, running on.
  const DeferredInterruption holdInterruptions;
  installInterruptionHandlers();
  const int error = ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(),
                                   environment.empty() ? environ : environment.data());
  // Our copies of the child's ends must go at once, or the child's exit
  // would never show as end of file.
  pipes.inputRead.reset();
  pipes.outputWrite.reset();
  if (error == 0) {
    addInterruptibleChild(pid);
  }
  return error;
}

// Waits for the child's end and records how it ended in result.
void waitForChild(pid_t pid, ProcessResult& result) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      removeInterruptibleChild(pid);
      result.exitStatus = -1;
      return;
    }
  }
  removeInterruptibleChild(pid);
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.termSignal = WTERMSIG(status);
  }
}

}  // namespace

std::string ProcessResult::failureText() const {
  if (!started) {
    return startError;
  }
  if (termSignal != 0) {
    return "signal " + std::to_string(termSignal);
  }
  return "exit status " + std::to_string(exitStatus);
}

std::string firstErrorLine(std::string_view diagnostics) {
  std::vector<std::string> lines = splitLines(diagnostics, LastPiece::DropIfEmpty);
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
  }
  const auto mentionsError = [](const std::string& line) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("error") != std::string::npos;
  };
  const auto marked =
      std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("E:"); });
  if (marked != lines.end()) {
    return *marked;
  }
  const auto mentioning = std::find_if(lines.begin(), lines.end(), mentionsError);
  if (mentioning != lines.end()) {
    return *mentioning;
  }
  const auto nonEmpty =
      std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return !trimBlanks(line).empty(); });
  return nonEmpty != lines.end() ? *nonEmpty : std::string();
}

ProcessResult runProcess(const ProcessRequest& request) {
  if (request.argv.empty() || request.argv.front().empty()) {
    return startFailure(ENOENT);
  }
  SpawnSetup setup;
  setChildSignals(setup);
  ChildPipes pipes;
  if (const int error = connectStdio(request, setup, pipes); error != 0) {
    return startFailure(error);
  }
  pid_t pid = -1;
  if (const int error = spawnChild(request, setup, pipes, pid); error != 0) {
    return startFailure(error);
  }

  ProcessResult result;
  result.started = true;
  if (pipes.inputWrite || pipes.outputRead) {
    exchange(pipes.inputWrite.release(), request.input ? &*request.input : nullptr, pipes.outputRead.release(),
             result.output);
  }
  waitForChild(pid, result);
  return result;
}

}  // namespace platform
