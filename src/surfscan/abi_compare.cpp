#include "surfscan/abi_compare.h"

#include <map>

#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "surfscan/workspace.h"

namespace {

// abidiff's exit status is a bit field: 1 error, 2 usage error, 4 ABI change,
// 8 incompatible change.
constexpr int kAbiChange = 4;
constexpr int kIncompatibleChange = 8;

// Where an object of the result map was found, and what its pair gave.
enum class Presence { OldOnly, NewOnly, Both };

struct PairResult {
  Presence presence = Presence::Both;
  std::string key;  // the old key for OldOnly, else the new one
  BinaryComparison comparison;
};

}  // namespace

AbiDiffResult classifyAbidiffStatus(const platform::ProcessResult& result) {
  // An error bit, or a bit the tool does not define, is no verdict on the ABI.
  if (!result.started || result.termSignal != 0 || (result.exitStatus & ~(kAbiChange | kIncompatibleChange)) != 0) {
    return AbiDiffResult::Failed;
  }
  if ((result.exitStatus & kIncompatibleChange) != 0) {
    return AbiDiffResult::IncompatibleChange;
  }
  return (result.exitStatus & kAbiChange) != 0 ? AbiDiffResult::Change : AbiDiffResult::NoChange;
}

BinaryComparison compareBinary(const std::string& oldTree, const AbiObject& oldObject, const std::string& newTree,
                               const AbiObject& newObject) {
  platform::ProcessRequest request;
  request.argv = {"/usr/bin/abidiff", oldObject.path, newObject.path};
  request.output = platform::OutputMode::Combined;
  const platform::ProcessResult result = platform::runProcess(request);
  const std::string output = result.output.empty() ? std::string("there is no changes.\n\n") : result.output;
  BinaryComparison comparison{
      "[Changed_binary] " + oldTree + oldObject.key + " --- " + newTree + newObject.key + "\n" + output,
      classifyAbidiffStatus(result), ""};
  if (comparison.result == AbiDiffResult::Failed) {
    comparison.failure = result.failureText();
  }
  return comparison;
}

AbiComparison compareAbi(const std::string& reportAbi, const std::string& name, const std::string& oldTree,
                         const std::string& newTree) {
  const ObjectSet oldObjects = findNmBinary(oldTree);
  const ObjectSet newObjects = findNmBinary(newTree);

  AbiComparison outcome;
  std::map<std::string, PairResult> results;
  for (const auto& [pairing, oldObject] : oldObjects) {
    const auto newObject = newObjects.find(pairing);
    if (newObject == newObjects.end()) {
      results[pairing] = {Presence::OldOnly, oldObject.key, {}};
      continue;
    }
    BinaryComparison comparison = compareBinary(oldTree, oldObject, newTree, newObject->second);
    if (comparison.result == AbiDiffResult::Failed) {
      outcome.verdict = Verdict::Failed;
      outcome.failures.push_back({newObject->second.key, comparison.failure});
    }
    results[pairing] = {Presence::Both, newObject->second.key, std::move(comparison)};
  }
  for (const auto& [pairing, newObject] : newObjects) {
    if (oldObjects.count(pairing) == 0) {
      results[pairing] = {Presence::NewOnly, newObject.key, {}};
    }
  }

  const std::string reportDirectory = reportAbi + "/" + name;
  // The appends below still run: each one that cannot open its file says so.
  if (!platform::makeDirectories(reportDirectory)) {
    outcome.verdict = Verdict::Failed;
  }
  for (const auto& [pairing, pair] : results) {
    switch (pair.presence) {
    case Presence::NewOnly:
      writeString(reportDirectory + "/Added.txt", pair.key + "\n");
      break;
    case Presence::OldOnly:
      writeString(reportDirectory + "/Removed.txt", pair.key + "\n");
      break;
    case Presence::Both:
      writeString(reportDirectory + "/Changed.txt", pair.comparison.text);
      if (pair.comparison.result == AbiDiffResult::Failed) {
        writeString(reportDirectory + "/Failed.txt", pair.key + "\n");
      } else if (pair.comparison.result == AbiDiffResult::IncompatibleChange) {
        writeString(reportDirectory + "/Incompatible.txt", pair.key + "\n");
      }
      break;
    }
  }
  return outcome;
}
