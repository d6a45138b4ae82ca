#include "surfscan/abi_check.h"

#include <iostream>

#include "surfscan/abi_change_list.h"
#include "surfscan/abi_compare.h"
#include "surfscan/abi_unpack.h"
#include "surfscan/change_list_file.h"
#include "surfscan/check_paths.h"
#include "surfscan/console_log.h"
#include "surfscan/package_tool.h"
#include "surfscan/parallel_checks.h"
#include "surfscan/workspace.h"

Outcome<Verdict> checkBinaryAbi(const std::string& tool, const std::string& name, const std::string& oldVersion,
                                const std::string& newVersion) {
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    return tl::unexpected(made.error());
  }
  const std::string label = checkLabel(name, oldVersion, newVersion);
  const std::string sourceFail = workSpaceDir("report") + "/sourceFail.txt";
  const std::string oldDirectory = workSpaceDir("sourceOld");
  const std::string newDirectory = workSpaceDir("sourceNew");

  // Both fetches run even when the first fails. downloadDeb refuses names and
  // versions that are not Debian syntax, so none of them reaches a path below.
  const platform::Result<void> oldFetched = downloadDeb(tool, oldDirectory, name, oldVersion);
  const platform::Result<void> newFetched = downloadDeb(tool, newDirectory, name, newVersion);
  if (!oldFetched || !newFetched) {
    Log("ABI DownloadDeb Fail: " + label, kLogWarning);
    writeString(sourceFail, "ABI DownloadDeb Fail: " + label + "\n");
    logFetchFailure(oldFetched);
    logFetchFailure(newFetched);
    return Verdict::Failed;
  }

  const std::string oldTree = decompressDeb(oldDirectory, name, oldVersion);
  const std::string newTree = decompressDeb(newDirectory, name, newVersion);
  if (oldTree.empty() || newTree.empty()) {
    Log("ABI DecompressDeb Fail: " + label, kLogWarning);
    writeString(sourceFail, "ABI DecompressDeb Fail: " + label + "\n");
    return Verdict::Failed;
  }
  const AbiComparison compared = compareAbi(workSpaceDir("reportAbi"), name, oldTree, newTree);
  for (const FailedComparison& failure : compared.failures) {
    const std::string line = "ABI Compare Fail: " + label + ": " + failure.key + " (abidiff: " + failure.reason + ")";
    Log(line, kLogWarning);
    writeString(sourceFail, line + "\n");
  }
  // A check with a failed comparison is no success, whatever else it found.
  if (compared.verdict == Verdict::Passed) {
    Log("ABI Check Success: " + label, kLogOk);
  }
  return compared.verdict;
}

Outcome<Verdict> checkAbiChangeList(const std::string& tool, const std::string& changeListPath, long long jobs) {
  const platform::Result<std::string> content = readChangeList(changeListPath);
  if (!content) {
    // The run still goes on to the workbook; only its exit status says it failed.
    std::cout << changeListPath << "  read Error." << std::endl;
    return Verdict::Failed;
  }
  std::vector<PackageCheck> checks;
  for (const AbiCheckRequest& check : abiChangeListChecks(*content)) {
    checks.emplace_back([tool, check] { return checkBinaryAbi(tool, check.name, check.oldVersion, check.newVersion); });
  }
  return runPackageChecks(checks, jobs);
}
