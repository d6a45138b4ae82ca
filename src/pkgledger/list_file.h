#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// Splits list content into lines: trailing line feeds are dropped, then the
// rest is split at every line feed. Carriage returns, blanks and inner empty
// lines stay, so empty content yields exactly one empty line.
std::vector<std::string> splitListLines(std::string_view content);

// Reads the list file at path and returns its lines; the error names the file
// and the system's reason.
platform::Result<std::vector<std::string>> readFile(const std::string& path);
