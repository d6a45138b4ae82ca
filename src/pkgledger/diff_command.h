#pragma once

#include <string>
#include <vector>

// Runs `pkgledger [-output json|xlsx] -diff OLD NEW`: reads both inventories,
// prints what changed on standard output and, for output json or xlsx, writes
// diff.json or diff.xlsx into the current directory (yaml, the default, writes
// no file). rest is what the option parser left: exactly NEW. Returns the exit
// status: 0 done, 1 an inventory or the SPDX licence list unreadable or the file
// not written, 2 a missing or extra argument or another output form.
int runInventoryDiff(const std::string& oldPath, const std::vector<std::string>& rest, const std::string& output);
