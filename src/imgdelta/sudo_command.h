#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// Runs "sudo -S" with the given arguments, writing the password and one line end
// to its standard input; the password never appears in an argument or a message.
// Output is discarded; the error says why the command failed.
platform::Result<void> runSudo(const std::vector<std::string>& arguments, const std::string& password);
