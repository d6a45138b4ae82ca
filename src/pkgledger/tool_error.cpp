/*
 * Turns a tool run's outcome into failure text, checking a failed start first, then a signal, then
 * the exit status.
 */
#include "pkgledger/tool_error.h"

std::string toolErrorText(const platform::ProcessResult& result) {
  if (!result.started) {
    return result.startError;
  }
  if (result.termSignal != 0) {
    return "signal " + std::to_string(result.termSignal);
  }
  return "exit status " + std::to_string(result.exitStatus);
}
