#pragma once

#include <string>
#include <vector>

#include "pkgledger/source_info.h"
#include "platform/progress.h"
#include "platform/result.h"

// The most packages gathered at once; each job holds a working directory and a child.
inline constexpr int kMaxJobs = 32;

// Gathers the record of every list line, in list order, up to jobs lines at
// once. Each line's logger lines reach standard error together and in list
// order, so the records and the lines are those of one line after another;
// progress gets "[n/N] name" as each line starts. A line whose record fails
// (a full disk) stops the gathering: its lines are the last written, no line
// is started after it, and its error is returned.
[[nodiscard]] platform::Result<std::vector<sourceInfo>> gatherRecords(const std::vector<std::string>& lines, int jobs,
                                                                      const platform::ProgressLines& progress);
