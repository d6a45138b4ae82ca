#pragma once

#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "surfscan/abi_objects.h"
#include "surfscan/run_outcome.h"

// What abidiff's exit status says about one pair of objects.
enum class AbiDiffResult {
  NoChange,
  Change,              // bit 4: the ABI changed
  IncompatibleChange,  // bit 8: the change breaks users of the old version
  Failed,              // bit 1 or 2 (error, usage error), death by a signal, or no start
};

// Reads abidiff's exit status, a bit field: 1 error and 2 usage error (or any
// bit the tool does not define, death by a signal, no start) are Failed, else
// 8 is an incompatible change and 4 a change.
AbiDiffResult classifyAbidiffStatus(const platform::ProcessResult& result);

// The Changed.txt entry of one pair of objects and how the comparison ended.
struct BinaryComparison {
  std::string text;
  AbiDiffResult result = AbiDiffResult::NoChange;
  std::string failure;  // why it failed ("signal 6", "exit status 1", a start error)
};

// Runs /usr/bin/abidiff on the resolved files of two objects (old first); the
// entry is "[Changed_binary] <oldTree+key> --- <newTree+key>\n" followed by the
// tool's combined output, or by "there is no changes.\n\n" when it printed
// nothing.
BinaryComparison compareBinary(const std::string& oldTree, const AbiObject& oldObject, const std::string& newTree,
                               const AbiObject& newObject);

// A pair of objects whose comparison failed: its key in the new version and why.
struct FailedComparison {
  std::string key;
  std::string reason;
};

// How the comparisons of one package went.
struct AbiComparison {
  Verdict verdict = Verdict::Passed;
  std::vector<FailedComparison> failures;
};

// Pairs the objects of two unpacked trees by pairing key, compares those in
// both, and appends to reportAbi/<name> (made even when there is nothing to
// write): Added.txt and Removed.txt list the keys found in one version only,
// Changed.txt gets every comparison's entry, Failed.txt and
// Incompatible.txt list the new keys of failed comparisons and of
// incompatible changes. Failed when a comparison failed or the directory
// cannot be made.
AbiComparison compareAbi(const std::string& reportAbi, const std::string& name, const std::string& oldTree,
                         const std::string& newTree);
