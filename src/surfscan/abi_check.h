#pragma once

#include <string>

#include "surfscan/run_outcome.h"

// What the command line asks of every ABI check.
struct AbiCheckOptions {
  bool failOnIncompatible = false;  // an incompatible library makes the check Failed
};

// Checks one binary package's libraries between two versions (the package may
// be renamed between them: oldName at oldVersion, newName at newVersion):
// fetches both package files with one run of the package tool tool, unpacks them
// under sources/old and sources/new, fetches the -dbgsym packages (and the
// -dev packages' headers) when the package index has them at both versions,
// and appends to report/abi/<newName>/ (Added.txt, Removed.txt, Changed.txt,
// Failed.txt, Incompatible.txt, Symbols.txt). A failed fetch or extraction,
// and each pair of objects whose comparison failed, gets a warning and a
// report/sourceFail.txt line and makes the check Failed. A check with
// incompatible libraries prints "ABI Incompatible: <label> (<n> libraries)"
// and is Failed only with failOnIncompatible; any other check that did not
// fail prints "ABI Check Success". A workspace that cannot be made stops the run.
[[nodiscard]] Outcome<Verdict> checkBinaryAbi(const std::string& tool, const std::string& oldName,
                                              const std::string& oldVersion, const std::string& newName,
                                              const std::string& newVersion, const AbiCheckOptions& options);

// Checks every "Upgrade" line of a change list in ABI mode, in file order, up
// to jobs at once (see runPackageChecks). Failed when any check failed; an
// unreadable list prints "<path>  read Error." and is Failed.
[[nodiscard]] Outcome<Verdict> checkAbiChangeList(const std::string& tool, const std::string& changeListPath,
                                                  long long jobs, const AbiCheckOptions& options);
