#pragma once

#include <string>
#include <string_view>

namespace platform {

// Formats a standard logger line: local "YYYY/MM/DD HH:MM:SS message",
// with a line feed added only when the message lacks one.
std::string formatLogLine(std::string_view message);

// Writes one standard logger line to standard error.
void logLine(std::string_view message);

}  // namespace platform
