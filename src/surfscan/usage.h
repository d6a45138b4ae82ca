#pragma once

#include "platform/option_parser.h"

// Declares the options -filename, -h, -mode, -newversion, -oldversion,
// -pkgname and -xlsx with their help texts and defaults.
void declareOptions(platform::OptionParser& parser);

// Writes the usage text and the option listing to standard error.
void usage(const platform::OptionParser& parser);
