#pragma once

#include <string>

#include "surfscan/run_outcome.h"

// Marks a key of the result map whose object exists only in the new version.
inline constexpr const char* kAddedBinary = "[Added_binary] ";
// Marks a key of the result map whose object exists only in the old version.
inline constexpr const char* kRemovedBinary = "[Removed_binary] ";

// The Changed.txt entry of one pair of objects, and whether the comparison ran.
struct BinaryComparison {
  std::string text;
  Verdict verdict = Verdict::Passed;
};

// Runs /usr/bin/abidiff on two objects (old first); the entry is
// "[Changed_binary] <old> --- <new>\n" followed by the tool's combined output,
// or by "there is no changes.\n\n" when it printed nothing. Its exit status is
// not examined (it is non-zero whenever the tool finds changes); Failed only
// when the tool cannot be started.
BinaryComparison compareBinary(const std::string& oldObject, const std::string& newObject);

// Pairs the objects of two unpacked trees by key, compares those in both, and
// appends to Added.txt, Removed.txt and Changed.txt in reportAbi/<name>
// (the directory is made even when there is nothing to write). Failed when a
// comparison could not run or the directory cannot be made.
Verdict compareAbi(const std::string& reportAbi, const std::string& name, const std::string& oldTree,
                   const std::string& newTree);
