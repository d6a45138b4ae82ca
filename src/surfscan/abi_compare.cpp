#include "surfscan/abi_compare.h"

#include <map>

#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "surfscan/abi_objects.h"
#include "surfscan/workspace.h"

BinaryComparison compareBinary(const std::string& oldObject, const std::string& newObject) {
  platform::ProcessRequest request;
  request.argv = {"/usr/bin/abidiff", oldObject, newObject};
  request.output = platform::OutputMode::Combined;
  const platform::ProcessResult result = platform::runProcess(request);
  const std::string output = result.output.empty() ? std::string("there is no changes.\n\n") : result.output;
  // A tool that did not start still gets its entry, but the check must not pass.
  return {"[Changed_binary] " + oldObject + " --- " + newObject + "\n" + output,
          result.started ? Verdict::Passed : Verdict::Failed};
}

Verdict compareAbi(const std::string& reportAbi, const std::string& name, const std::string& oldTree,
                   const std::string& newTree) {
  const ObjectSet oldObjects = findNmBinary(oldTree);
  const ObjectSet newObjects = findNmBinary(newTree);

  Verdict verdict = Verdict::Passed;
  std::map<std::string, std::string> results;
  for (const std::string& key : oldObjects) {
    if (newObjects.count(key) == 0) {
      results[key] = kRemovedBinary;
      continue;
    }
    BinaryComparison comparison = compareBinary(oldTree + key, newTree + key);
    results[key] = std::move(comparison.text);
    verdict = combine(verdict, comparison.verdict);
  }
  for (const std::string& key : newObjects) {
    if (oldObjects.count(key) == 0) {
      results[key] = kAddedBinary;
    }
  }

  const std::string reportDirectory = reportAbi + "/" + name;
  // The appends below still run: each one that cannot open its file says so.
  if (!platform::makeDirectories(reportDirectory)) {
    verdict = Verdict::Failed;
  }
  for (const auto& [key, value] : results) {
    if (value == kAddedBinary) {
      writeString(reportDirectory + "/Added.txt", key + "\n");
    } else if (value == kRemovedBinary) {
      writeString(reportDirectory + "/Removed.txt", key + "\n");
    } else {
      writeString(reportDirectory + "/Changed.txt", value);
    }
  }
  return verdict;
}
