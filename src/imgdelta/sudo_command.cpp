/*
 * Builds a "sudo -S" command line from the caller's arguments, feeds the password through standard
 * input, and turns the process result into success or a short error text.
 */
#include "imgdelta/sudo_command.h"

#include <string>

#include "platform/process_runner.h"

platform::Result<void> runSudo(const std::vector<std::string>& arguments, const std::string& password) {
  platform::ProcessRequest request;
  request.argv = {"sudo", "-S"};
  request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
  // The line end finishes the password line that sudo -S reads from standard input.
  request.input = password + "\n";
  request.output = platform::OutputMode::Discard;
  auto result = platform::runProcess(request);
  // Error texts here carry only the start error, a signal number or an exit status.
  if (!result.started) return platform::fail(result.startError);
  if (result.termSignal != 0) return platform::fail("signal: " + std::to_string(result.termSignal));
  if (result.exitStatus != 0) return platform::fail("exit status " + std::to_string(result.exitStatus));
  return {};
}
