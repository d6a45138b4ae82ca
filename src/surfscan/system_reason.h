#pragma once

#include <string>

// Returns the system's reason for an errno value in lower case, as the
// console and logger lines print it ("no such file or directory").
std::string systemReason(int errorNumber);
