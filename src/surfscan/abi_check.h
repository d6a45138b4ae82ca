#pragma once

#include <string>

#include "surfscan/run_outcome.h"

// Checks one binary package's shared objects between two versions: fetches (with
// the package tool tool) and
// unpacks both package files under sources/old and sources/new, and appends to
// report/abi/<name>/ (Added.txt, Removed.txt, Changed.txt, Failed.txt,
// Incompatible.txt). A failed fetch or extraction, and each pair of objects
// whose comparison failed, gets a warning and a report/sourceFail.txt line and
// makes the check Failed; only a check that did not fail prints
// "ABI Check Success". A workspace that cannot be made stops the run.
[[nodiscard]] Outcome<Verdict> checkBinaryAbi(const std::string& tool, const std::string& name,
                                              const std::string& oldVersion, const std::string& newVersion);

// Checks every "Upgrade" line of a change list in ABI mode, in file order, up
// to jobs at once (see runPackageChecks). Failed when any check failed; an
// unreadable list prints "<path>  read Error." and is Failed.
[[nodiscard]] Outcome<Verdict> checkAbiChangeList(const std::string& tool, const std::string& changeListPath,
                                                  long long jobs);
