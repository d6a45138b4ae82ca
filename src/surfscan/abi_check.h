#pragma once

#include <string>

// Checks one binary package's shared objects between two versions: fetches and
// unpacks both package files under sources/old and sources/new, and appends to
// report/abi/<name>/Added.txt, Removed.txt and Changed.txt. A failed fetch or
// extraction gets a warning, a report/sourceFail.txt line and marks the run failed.
void abicheck_deb_main(const std::string& name, const std::string& oldVersion, const std::string& newVersion);

// Checks every "Upgrade" line of a change list in ABI mode, in file order. An
// unreadable list prints "<path>  read Error." and marks the run failed.
void abicheck_file_main(const std::string& changeListPath);
