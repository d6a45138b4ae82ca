#pragma once

#include <string>

// Console levels of Log.
constexpr int kLogOk = 0;
constexpr int kLogWarning = 1;
constexpr int kLogFatal = -1;

// Writes one console line on standard output: "[Ok]  msg", "[Warning]  msg",
// "[Error]  msg" then "程序退出." (main then ends the run with status 1), or the
// bare message for any other level.
void Log(const std::string& message, int level);

// Returns the system's reason for an errno value in lower case, as the
// console and logger lines print it ("no such file or directory").
std::string systemReason(int errorNumber);
