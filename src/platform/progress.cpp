/*
 * Decides from KIT_PROGRESS and the terminal check whether progress lines are shown, and writes
 * each as "[n/N] label" to standard error.
 */
#include "platform/progress.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/file_util.h"

namespace platform {

bool progressWanted(const char* setting, bool stderrIsTerminal) {
  // An unset variable reads as empty, so it falls through to the terminal check like any value
  // other than "1" or "0".
  const std::string_view value = setting == nullptr ? std::string_view{} : std::string_view{setting};
  if (value == "1") {
    return true;
  }
  if (value == "0") {
    return false;
  }
  return stderrIsTerminal;
}

std::string formatProgressLine(std::size_t number, std::size_t total, std::string_view label) {
  // For example, number 3, total 10 and label "fetch" give "[3/10] fetch" followed by a line feed.
  std::string line = "[" + std::to_string(number) + "/" + std::to_string(total) + "] ";
  line.append(label);
  line.push_back('\n');
  return line;
}

ProgressLines ProgressLines::fromEnvironment() {
  // isatty returns 1 only for a terminal; any other result counts as not a terminal.
  return ProgressLines(progressWanted(std::getenv(kProgressVariable), ::isatty(STDERR_FILENO) == 1));
}

void ProgressLines::step(std::size_t number, std::size_t total, std::string_view label) const {
  if (m_enabled) {
    // One write per line, so lines of concurrent workers never interleave mid-line.
    writeToDescriptor(STDERR_FILENO, formatProgressLine(number, total, label));
  }
}

}  // namespace platform
