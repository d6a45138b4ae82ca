#pragma once

#include <string>
#include <string_view>

#include "platform/process_runner.h"

// Returns the text that names why a tool run failed: "exit status N", the
// signal that ended it, or the system's reason it could not be started.
std::string toolErrorText(const platform::ProcessResult& result);

// Returns text as a double-quoted literal with backslash escapes for quotes,
// backslashes and control characters, so a rejected name shows exactly.
std::string quotedText(std::string_view text);
