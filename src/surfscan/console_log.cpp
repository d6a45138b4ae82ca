/*
 * Formats console lines by level and turns errno values into the lower-case reason text those
 * lines print.
 */
#include "surfscan/console_log.h"

#include <cctype>
#include <cstring>
#include <iostream>

void Log(const std::string& message, int level) {
  switch (level) {
  case kLogOk:
    std::cout << "[Ok]  " << message << '\n';
    break;
  case kLogWarning:
    std::cout << "[Warning]  " << message << '\n';
    break;
  case kLogFatal:
    // Log does not end the run itself; it only prints the exit notice after the error.
    std::cout << "[Error]  " << message << '\n' << "程序退出." << '\n';
    break;
  default:
    std::cout << message << '\n';
    break;
  }
  // Flushing after every line shows each message at once, even when standard output is a fully
  // buffered pipe or file.
  std::cout.flush();
}

std::string systemReason(int errorNumber) {
  std::string reason = std::strerror(errorNumber);
  // strerror capitalises only its first word; the kit's messages do not.
  if (!reason.empty()) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return reason;
}
