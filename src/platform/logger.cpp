/*
 * Formats time-stamped log lines and sends each to standard error or, while the calling thread has
 * a LogCapture alive, into that capture's buffer instead.
 */
#include "platform/logger.h"

#include <unistd.h>

#include <ctime>
#include <utility>

#include "platform/file_util.h"

namespace platform {
namespace {

// Per thread, so captures on different threads never see each other's lines; any capture's
// destructor resets it to null.
thread_local LogCapture* t_capture = nullptr;

}  // namespace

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
  if (t_capture != nullptr) {
    t_capture->m_lines += formatLogLine(message);
    return;
  }
  // One write per line, so lines of concurrent writers never interleave mid-line.
  writeToDescriptor(STDERR_FILENO, formatLogLine(message));
}

LogCapture::LogCapture() { t_capture = this; }

LogCapture::~LogCapture() { t_capture = nullptr; }

std::string LogCapture::take() { return std::exchange(m_lines, std::string()); }

}  // namespace platform
