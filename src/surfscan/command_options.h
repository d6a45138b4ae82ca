#pragma once

#include "platform/option_parser.h"

// Declares surfscan's options with their help texts and defaults.
void declareSurfscanOptions(platform::OptionParser& parser);
