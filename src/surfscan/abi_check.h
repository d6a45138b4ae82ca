#pragma once

#include <optional>
#include <string>

#include "surfscan/abi_compare.h"
#include "surfscan/check_tally.h"
#include "surfscan/run_outcome.h"

// What the command line asks of every ABI check.
struct AbiCheckOptions {
  bool failOnIncompatible = false;  // an incompatible library makes the check Failed
};

// Checks one binary package's libraries between two versions (renamed between
// them when oldName and newName differ):
// fetches both package files with one run of the package tool tool, unpacks them
// under sources/old and sources/new, fetches the -dbgsym packages (and the
// -dev packages' headers) when the package index has them at both versions,
// and appends to report/abi/<newName>/ (Added.txt, Removed.txt, Changed.txt,
// Failed.txt, Incompatible.txt, Symbols.txt). A failed fetch or extraction,
// and each pair of objects whose comparison failed, gets a warning and a
// report/sourceFail.txt line (a failed fetch or extraction also a
// report/checkFailures.txt record) and makes the check Failed. A check with
// incompatible libraries prints "ABI Incompatible: <label> (<n> libraries)"
// and is Failed only with failOnIncompatible; any other check that did not
// fail prints "ABI Check Success". A workspace that cannot be made stops the run.
[[nodiscard]] Outcome<Verdict> checkBinaryAbi(const std::string& tool, const std::string& oldName,
                                              const std::string& oldVersion, const std::string& newName,
                                              const std::string& newVersion, const AbiCheckOptions& options);

// Tells what a package's comparisons found: a warning and a
// report/sourceFail.txt line per failed comparison, "ABI Incompatible: <label>
// (<n> libraries)" for incompatible libraries (Failed only with
// failOnIncompatible), else, when announceSuccess, "ABI Check Success" for a
// check that did not fail. Returns the check's verdict.
Verdict reportAbiComparison(const std::string& label, const AbiComparison& compared, const AbiCheckOptions& options,
                            bool announceSuccess);

// Checks every "Upgrade" line of a change list (see changeListEntries) in ABI
// mode, in file order, up to jobs at once (see runPackageChecks), printing a
// "i/n " progress mark before each. Returns what the checks found; an
// unreadable list prints "<path>  read Error." and gives nothing.
[[nodiscard]] Outcome<std::optional<CheckTally>> checkAbiChangeList(const std::string& tool,
                                                                    const std::string& changeListPath, long long jobs,
                                                                    const AbiCheckOptions& options);
