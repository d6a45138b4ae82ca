#pragma once

#include <string>
#include <vector>

#include "platform/run_end.h"

// Runs `pkgledger [-output json|xlsx] -diff OLD NEW`: reads both inventories
// and, for output json or xlsx, writes diff.json or diff.xlsx into the current
// directory (yaml, the default, writes no file). rest is what the option parser
// left: exactly NEW. Returns what main prints: what changed, for standard
// output, or the failure's line, and the exit status: 0 done, 1 an inventory or
// the SPDX licence list unreadable or the file not written (what changed is
// still printed), 2 a missing or extra argument or another output form.
[[nodiscard]] platform::RunEnd runInventoryDiff(const std::string& oldPath, const std::vector<std::string>& rest,
                                                const std::string& output);
