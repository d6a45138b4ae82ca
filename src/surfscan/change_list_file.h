#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// Reads the change list the user named: a regular file of at most 256 MiB.
// Anything else (a FIFO, a device, a directory, a larger file) is refused
// without blocking; the reason, naming the file, goes on a logger line and in
// the error.
[[nodiscard]] platform::Result<std::string> readChangeList(const std::string& path);

// Splits a change list at line feeds and removes one carriage return from the
// end of each line, so a list saved with CRLF line ends reads as any other.
std::vector<std::string> changeListLines(const std::string& content);
