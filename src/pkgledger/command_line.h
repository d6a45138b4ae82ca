#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/option_parser.h"
#include "platform/result.h"

// Declares the options -diff, -filename, -h, -jobs and -output on a parser.
void declarePkgledgerOptions(platform::OptionParser& parser);

// Returns the usage text: the fixed head, the parser's option listing and the
// environment variables the SBOM forms read.
std::string usageText(const platform::OptionParser& parser);

// Splits list content into lines: trailing line feeds are dropped, then the
// rest is split at every line feed. Carriage returns, blanks and inner empty
// lines stay, so empty content yields exactly one empty line.
std::vector<std::string> splitListLines(std::string_view content);

// Reads the list file at path, a regular file of at most 256 MiB, and returns
// its lines. Anything else (a FIFO, a device, a directory, a larger file) is
// refused without blocking; the error names the file and the reason.
[[nodiscard]] platform::Result<std::vector<std::string>> readListFile(const std::string& path);

// Runs pkgledger on the arguments that follow the program name: reads the
// list, gathers one record per line, writes the report and ends with a
// summary line on standard error, holding the current directory's run lock
// throughout; or, given -diff, compares two inventories (runInventoryDiff). Returns the exit status: 0 done or
// usage shown, 1 another run holds the directory, list unreadable, SBOM settings
// missing (the SPDX licence list, the vendor) or report not written, 2 bad options
// (a -jobs value out of range included).
int runPkgledger(const std::vector<std::string>& args);
