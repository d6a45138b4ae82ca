#pragma once

#include <functional>
#include <string>
#include <vector>

#include "surfscan/check_tally.h"
#include "surfscan/run_outcome.h"

// One package's check of a change list: its label (the package and versions)
// and the check, which prints its console lines, appends to the workspace's
// report files (relative to the current directory) and returns what it found
// or the stop that ends the run.
struct PackageCheck {
  std::string label;
  std::function<Outcome<CheckOutcome>()> run;
};

// The most checks run at once (-jobs): each forked check holds a slot of the
// interruption table.
inline constexpr long long kMaxJobs = 64;

// Runs the checks of a change list in list order and counts what they found;
// the first stop ends the run. With jobs > 1, up to jobs checks run at once,
// each in a forked process inside its own scratch workspace under a hidden
// directory of the current directory (removed at the end and on interruption).
// The parent then replays each check's console output, merges its report tree
// into the workspace and moves its fetched files into sources/, strictly in
// list order, so that output, reports and verdict are those of jobs == 1;
// nothing of a check after a stop is shown or kept. While a finished check
// waits for an earlier one, a progress line on standard error (when progress
// lines are wanted) tells how many are done and which package still runs.
[[nodiscard]] Outcome<CheckTally> runPackageChecks(const std::vector<PackageCheck>& checks, long long jobs);

// Removes the scratch trees that runs with jobs killed in workspace left
// behind, each once the last of its checks has ended (they end with their
// run); only a run holding the workspace's lock may call it.
void removeStaleScratch(const std::string& workspace);
