#include "platform/logger.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

std::string formatLogLine(std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::size_t length = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line(stamp, length);
  line.append(message);
  if (line.empty() || line.back() != '\n') {
    line.push_back('\n');
  }
  return line;
}

void logLine(std::string_view message) {
  // One write per line, so lines of concurrent writers never interleave mid-line.
  std::string line = formatLogLine(message);
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace platform
