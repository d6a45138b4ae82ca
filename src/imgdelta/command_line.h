#pragma once

#include <string>
#include <vector>

#include "imgdelta/settings.h"
#include "platform/run_end.h"

// Runs imgdelta on the arguments that follow the program name, with the
// settings main read from the environment: no argument or more than two without
// "xlsx" gives the help text, one image its package list, two images their
// diff, and "xlsx" last the workbook mode, holding the workbook's run lock
// throughout. Returns what main prints on standard output (the help, list or
// diff text, or the line of the failure that stopped the run) and the exit
// status: 0 done, 1 stopped.
[[nodiscard]] platform::RunEnd runImgdelta(std::vector<std::string> arguments, const Settings& settings);
