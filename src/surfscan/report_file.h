#pragma once

#include <string>

// Appends text to a report file, creating it with mode 0777 less umask; never
// truncates. Failures are logged as warnings ("open <path>: no such file or
// directory", then "Write <text> to <path> Fail.") and not returned.
void writeString(const std::string& path, const std::string& text);

// Tells whether the status of path can be read (a dangling link is missing).
bool exists(const std::string& path);
