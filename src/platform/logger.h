#pragma once

#include <string>
#include <string_view>

namespace platform {

// Formats a standard logger line: local "YYYY/MM/DD HH:MM:SS message",
// with a line feed added only when the message lacks one.
std::string formatLogLine(std::string_view message);

// Writes one standard logger line to standard error, or into the calling
// thread's LogCapture while one lives.
void logLine(std::string_view message);

// Collects the logger lines of the thread that made it, instead of writing
// them, while alive: parallel work hands its lines over in a fixed order.
// One capture per thread at a time.
class LogCapture {
public:
  // Starts collecting this thread's lines.
  LogCapture();
  // Stops collecting; lines not taken are dropped.
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Returns the lines collected so far, each with its time stamp, and forgets them.
  std::string take();

private:
  friend void logLine(std::string_view message);
  std::string m_lines;
};

}  // namespace platform
