#pragma once

#include <string>
#include <vector>

#include "platform/option_parser.h"

// Declares the options -filename, -h and -output on a parser.
void declareOptions(platform::OptionParser& parser);

// Returns the usage text: the fixed head and the parser's option listing.
std::string usageText(const platform::OptionParser& parser);

// Runs pkgledger on the arguments that follow the program name: reads the
// list, gathers one record per line and writes the report. Returns the exit
// status: 0 done or usage shown, 1 list unreadable or report not written,
// 2 bad options.
int runPkgledger(const std::vector<std::string>& args);
