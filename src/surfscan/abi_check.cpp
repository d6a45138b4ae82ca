#include "surfscan/abi_check.h"

#include <future>
#include <iostream>

#include "platform/debian_syntax.h"
#include "platform/temporary_directory.h"
#include "surfscan/abi_change_list.h"
#include "surfscan/abi_compare.h"
#include "surfscan/abi_debug_packages.h"
#include "surfscan/abi_fetch.h"
#include "surfscan/abi_symbols_file.h"
#include "surfscan/abi_unpack.h"
#include "surfscan/change_list_file.h"
#include "surfscan/check_paths.h"
#include "surfscan/console_log.h"
#include "surfscan/package_tool.h"
#include "surfscan/parallel_checks.h"
#include "surfscan/workspace.h"

namespace {

bool wellFormed(const std::string& name, const std::string& version) {
  return platform::isDebianPackageName(name, true) && platform::isDebianVersion(version);
}

}  // namespace

Outcome<Verdict> checkBinaryAbi(const std::string& tool, const std::string& oldName, const std::string& oldVersion,
                                const std::string& newName, const std::string& newVersion,
                                const AbiCheckOptions& options) {
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    return tl::unexpected(made.error());
  }
  const std::string label = oldName == newName ? checkLabel(newName, oldVersion, newVersion)
                                               : checkLabel(oldName, oldVersion, newName + " " + newVersion);
  const std::string sourceFail = workSpaceDir("report") + "/sourceFail.txt";
  const VersionToFetch oldSide{workSpaceDir("sourceOld"), oldName, oldVersion};
  const VersionToFetch newSide{workSpaceDir("sourceNew"), newName, newVersion};

  // Asking the package index costs about as long as a fetch, and needs none:
  // it runs beside the fetch.
  std::future<DebugPackages> debugPackages;
  if (wellFormed(oldName, oldVersion) && wellFormed(newName, newVersion)) {
    debugPackages = std::async(std::launch::async, lookUpDebugPackages, oldName, oldVersion, newName, newVersion);
  }
  // downloadDeb refuses names and versions that are not Debian syntax, so none
  // of them reaches a path below.
  const FetchedVersions fetched = fetchBothVersions(tool, workSpaceDir("sources"), oldSide, newSide);
  if (!fetched.oldFetched || !fetched.newFetched) {
    Log("ABI DownloadDeb Fail: " + label, kLogWarning);
    writeString(sourceFail, "ABI DownloadDeb Fail: " + label + "\n");
    logFetchFailure(fetched.oldFetched);
    logFetchFailure(fetched.newFetched);
    return Verdict::Failed;
  }

  AbiSide oldAbi{decompressDeb(oldSide.directory, oldName, oldVersion), {}, {}};
  AbiSide newAbi{decompressDeb(newSide.directory, newName, newVersion), {}, {}};
  if (oldAbi.tree.empty() || newAbi.tree.empty()) {
    Log("ABI DecompressDeb Fail: " + label, kLogWarning);
    writeString(sourceFail, "ABI DecompressDeb Fail: " + label + "\n");
    return Verdict::Failed;
  }

  // abidiff always gets debug directories: without them it reads the build
  // host's /usr/lib/debug, whose files describe the host, not the package.
  platform::Result<platform::TemporaryDirectory> noDebugInfo =
      platform::TemporaryDirectory::create(workSpaceDir("sources") + "/.no-debug-XXXXXX");
  if (!noDebugInfo) {
    return fatalError(noDebugInfo.error().message);
  }
  oldAbi.debug = {noDebugInfo->path(), {}, false};
  newAbi.debug = oldAbi.debug;
  if (const DebugPackages debug = debugPackages.valid() ? debugPackages.get() : DebugPackages{}; debug.found) {
    oldAbi.debug = fetchDebugInputs(tool, oldSide.directory, debug.oldDebugName, debug.oldHeaderPackages, oldVersion,
                                    noDebugInfo->path());
    newAbi.debug = fetchDebugInputs(tool, newSide.directory, debug.newDebugName, debug.newHeaderPackages, newVersion,
                                    noDebugInfo->path());
  }
  oldAbi.symbolsFile = readPackageSymbolsFile(findPackageFile(oldSide.directory, oldName, oldVersion));
  newAbi.symbolsFile = readPackageSymbolsFile(findPackageFile(newSide.directory, newName, newVersion));

  const AbiComparison compared = compareAbi(workSpaceDir("reportAbi"), newName, label, oldAbi, newAbi);
  for (const FailedComparison& failure : compared.failures) {
    const std::string line = "ABI Compare Fail: " + label + ": " + failure.key + " (abidiff: " + failure.reason + ")";
    Log(line, kLogWarning);
    writeString(sourceFail, line + "\n");
  }
  if (!compared.incompatible.empty()) {
    Log("ABI Incompatible: " + label + " (" + std::to_string(compared.incompatible.size()) + " libraries)",
        kLogWarning);
    return options.failOnIncompatible ? Verdict::Failed : compared.verdict;
  }
  // A check with a failed comparison is no success, whatever else it found.
  if (compared.verdict == Verdict::Passed) {
    Log("ABI Check Success: " + label, kLogOk);
  }
  return compared.verdict;
}

Outcome<Verdict> checkAbiChangeList(const std::string& tool, const std::string& changeListPath, long long jobs,
                                    const AbiCheckOptions& options) {
  const platform::Result<std::string> content = readChangeList(changeListPath);
  if (!content) {
    // The run still goes on to the workbook; only its exit status says it failed.
    std::cout << changeListPath << "  read Error." << std::endl;
    return Verdict::Failed;
  }
  std::vector<PackageCheck> checks;
  for (const AbiCheckRequest& check : abiChangeListChecks(*content)) {
    checks.emplace_back([tool, check, options] {
      return checkBinaryAbi(tool, check.name, check.oldVersion, check.name, check.newVersion, options);
    });
  }
  return runPackageChecks(checks, jobs);
}
