#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// A check that failed, as the run records it beside the failure lists, so the
// workbook can name the step and the reason: report/checkFailures.txt, one
// JSON object per line, appended to like every report file.
struct CheckFailure {
  std::string mode;  // "api" or "abi"
  std::string name;
  std::string oldVersion;
  std::string newVersion;
  std::string step;    // as the failure lists name it: SourceDownload, CreateJson, DownloadDeb…
  std::string reason;  // the first line of what went wrong
};

// Appends one failure to report/checkFailures.txt (through writeString).
void recordCheckFailure(const CheckFailure& failure);

// Returns the failures of a checkFailures.txt text in file order; lines that
// are no such record are skipped.
std::vector<CheckFailure> parseCheckFailures(const std::string& content);

// Returns why the fetches of a check failed: each failed fetch's message and
// the tool's first error line, joined by "; ".
std::string fetchFailureReason(const platform::Result<void>& oldFetch, const platform::Result<void>& newFetch);

// Returns the last message among logger lines (their time stamps removed),
// or fallback when there is none.
std::string lastLoggedMessage(const std::string& loggedLines, const std::string& fallback);
