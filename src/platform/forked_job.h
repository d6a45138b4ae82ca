#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace platform {

// A piece of what a job wrote: the stream (STDOUT_FILENO or STDERR_FILENO) and its bytes.
struct OutputChunk {
  int stream = 0;
  std::string text;
};

// A function run in a forked copy of this process that leads a process group
// of its own, its standard output and standard error captured in the order
// they arrived, so that the parent can replay them later. An interruption of
// the parent ends the job's group (see addInterruptibleChild).
class ForkedJob {
public:
  // Forks after flushing our buffered output; the child runs body with
  // /dev/null on standard input and ends with body's value as its exit status
  // (70 when body throws). Fails when no pipe or process can be made or the
  // table of interruptible jobs is full.
  [[nodiscard]] static Result<std::unique_ptr<ForkedJob>> start(const std::function<int()>& body);

  // Ends a job still running (SIGTERM to its group, SIGKILL after 10 s) and reaps it.
  ~ForkedJob();
  ForkedJob(const ForkedJob&) = delete;
  ForkedJob& operator=(const ForkedJob&) = delete;

  // Tells whether the job's output has ended and its process has been reaped.
  bool finished() const { return m_finished; }
  // Returns what the job wrote so far, in arrival order.
  const std::vector<OutputChunk>& output() const { return m_output; }
  // Returns the exit status of a finished job that exited, otherwise -1.
  int exitStatus() const { return m_exitStatus; }
  // Names how a finished job ended: "exit status N" or "signal N".
  std::string endText() const;

private:
  friend void waitForAnyJob(const std::vector<ForkedJob*>& jobs);
  ForkedJob(pid_t pid, UniqueFd outputFd, UniqueFd errorFd);
  // Reads what one pipe holds; closes it at its end.
  void drain(UniqueFd& fd, int stream);
  // Reaps the process once both pipes have ended.
  void reapWhenDone();

  pid_t m_pid;
  UniqueFd m_outputFd;
  UniqueFd m_errorFd;
  std::vector<OutputChunk> m_output;
  bool m_finished = false;
  int m_exitStatus = -1;
  int m_termSignal = 0;
};

// Waits until at least one of the jobs not yet finished finishes, gathering
// what every job writes meanwhile; returns at once when none is running.
void waitForAnyJob(const std::vector<ForkedJob*>& jobs);

}  // namespace platform
