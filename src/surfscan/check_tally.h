#pragma once

#include <cstddef>
#include <string>

#include "surfscan/check_outcome.h"
#include "surfscan/run_outcome.h"

// The counts of a change list's checks, for the line that ends the run.
struct CheckTally {
  std::size_t changed = 0;  // incompatible ones included
  std::size_t unchanged = 0;
  std::size_t incompatible = 0;
  std::size_t failed = 0;

  // Counts one check.
  void add(CheckOutcome outcome);
  // Returns how many checks ran: changed, unchanged and failed ones.
  std::size_t checked() const { return changed + unchanged + failed; }
  // Returns Failed when any check failed.
  Verdict verdict() const { return failed == 0 ? Verdict::Passed : Verdict::Failed; }
};

// Returns "Summary: N checked, C changed, U unchanged, I incompatible, F failed".
std::string summaryLine(const CheckTally& tally);
