#pragma once

#include <functional>
#include <string>
#include <vector>

#include "surfscan/run_outcome.h"

// One package's check of a change list: prints its console lines, appends to
// the workspace's report files (relative to the current directory) and returns
// its verdict or the stop that ends the run.
using PackageCheck = std::function<Outcome<Verdict>()>;

// The most checks run at once (-jobs): each forked check holds a slot of the
// interruption table.
inline constexpr long long kMaxJobs = 64;

// Runs the checks of a change list in list order and combines their verdicts;
// the first stop ends the run. With jobs > 1, up to jobs checks run at once,
// each in a forked process inside its own scratch workspace under a hidden
// directory of the current directory (removed at the end and on interruption).
// The parent then replays each check's console output, merges its report tree
// into the workspace and moves its fetched files into sources/, strictly in
// list order, so that output, reports and verdict are those of jobs == 1;
// nothing of a check after a stop is shown or kept.
[[nodiscard]] Outcome<Verdict> runPackageChecks(const std::vector<PackageCheck>& checks, long long jobs);
