#pragma once

#include <string>
#include <tl/expected.hpp>

// Whether the checks a run was asked for passed. A failed check (fetch,
// generation, comparison, extraction, an unreadable change list) lets the run
// finish its work, workbook included, and then makes it exit with status 1.
enum class Verdict { Passed, Failed };

// Returns Failed when either verdict is Failed.
Verdict combine(Verdict first, Verdict second);

// Where the message of a stopped run is printed.
enum class StopChannel {
  Console,        // "[Error]  message" and "程序退出." on standard output
  Logger,         // one logger line on standard error
  StandardError,  // the bare message and a line feed on standard error
};

// Why a run ends before its work is done: the message, where it goes and the
// exit status. Only main prints it and ends the process.
struct RunStop {
  std::string message;
  StopChannel channel = StopChannel::Console;
  int status = 1;
};

// A step's value, or the stop that ends the run.
template <typename T>
using Outcome = tl::expected<T, RunStop>;

// Builds the stop of a fatal console error: the "[Error]" lines and status 1.
tl::unexpected<RunStop> fatalError(std::string message);

// Builds the stop of a fetch or unpack that failed for want of disk space: the
// "[Error]" lines with the failure's text and "No space left on device", and
// status 1. No later check could get past a full disk, and the reports and
// workbook are better left as they were than completed with failures.
tl::unexpected<RunStop> fullDiskStop(const std::string& failure);

// Prints a stop's message on its channel and returns its exit status.
int reportStop(const RunStop& stop);
