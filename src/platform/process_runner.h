#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What happens to the child's standard output and standard error.
enum class OutputMode {
  Discard,     // both go to /dev/null
  StdoutOnly,  // standard output captured, standard error discarded
  StderrOnly,  // standard error captured, standard output discarded
  Combined,    // both captured together, in the order the child wrote them
};

struct ProcessRequest {
  std::vector<std::string> argv;     // argv[0] is looked up on PATH unless it holds a '/'
  std::string workingDirectory;      // empty: the caller's current directory
  std::optional<std::string> input;  // text fed on standard input; /dev/null when absent
  OutputMode output = OutputMode::Discard;
  // Variables left out of the child's environment (ours otherwise); the "{}" lets
  // brace-initialised requests leave it out without a warning.
  std::vector<std::string> unsetEnvironment{};
};

struct ProcessResult {
  bool started = false;    // false: the program could not be started (see startError)
  std::string startError;  // the system's reason when it could not be started
  int exitStatus = -1;     // exit status when the child exited normally, otherwise -1
  int termSignal = 0;      // the signal that ended the child, 0 when it exited
  std::string output;      // captured text (empty with OutputMode::Discard)

  // Tells whether the child started and exited with status 0.
  bool succeeded() const { return started && termSignal == 0 && exitStatus == 0; }
  // Names why a run failed: the start error, "signal N" or "exit status N".
  std::string failureText() const;
};

// Runs one child process to its end: argument vector only, never a shell.
// Never throws for a missing program; that is a result with started == false.
// The child leads a process group of its own, which an interruption of this
// process ends and waits for (see interrupt_cleanup.h); once an interruption
// has begun, no child starts (started == false, the reason EINTR's).
ProcessResult runProcess(const ProcessRequest& request);

// Returns the line of a tool's diagnostics that says best why it failed: the
// first "E:" line (apt's errors), else the first line that mentions "error",
// else the first non-empty line; empty when there is none.
std::string firstErrorLine(std::string_view diagnostics);

}  // namespace platform
