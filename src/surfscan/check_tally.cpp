/*
 * Counts check outcomes and formats the summary line that ends a run.
 */
#include "surfscan/check_tally.h"

void CheckTally::add(CheckOutcome outcome) {
  switch (outcome) {
  case CheckOutcome::Unchanged:
    ++unchanged;
    break;
  case CheckOutcome::Incompatible:
    // An incompatible check counts in both incompatible and changed, so checked() must not add
    // incompatible again.
    ++incompatible;
    ++changed;
    break;
  case CheckOutcome::Changed:
    ++changed;
    break;
  case CheckOutcome::Failed:
    ++failed;
    break;
  }
}

std::string summaryLine(const CheckTally& tally) {
  return "Summary: " + std::to_string(tally.checked()) + " checked, " + std::to_string(tally.changed) + " changed, " +
         std::to_string(tally.unchanged) + " unchanged, " + std::to_string(tally.incompatible) + " incompatible, " +
         std::to_string(tally.failed) + " failed";
}
