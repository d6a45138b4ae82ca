#pragma once

#include <string>

// Checks one binary package's shared objects between two versions and appends
// to report/abi/<name>/Added.txt, Removed.txt and Changed.txt.
void abicheck_deb_main(const std::string& name, const std::string& oldVersion, const std::string& newVersion);

// Checks every "Upgrade" line of a change list in ABI mode, in file order.
void abicheck_file_main(const std::string& changeListPath);
