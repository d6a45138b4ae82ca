#pragma once

#include <string>

#include "platform/process_runner.h"

// Returns the text that names why a tool run failed: "exit status N", the
// signal that ended it, or the system's reason it could not be started.
std::string toolErrorText(const platform::ProcessResult& result);
