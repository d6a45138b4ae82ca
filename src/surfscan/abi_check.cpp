#include "surfscan/abi_check.h"

#include <future>
#include <iostream>

#include "platform/debian_syntax.h"
#include "platform/logger.h"
#include "platform/temporary_directory.h"
#include "surfscan/abi_compare.h"
#include "surfscan/abi_debug_packages.h"
#include "surfscan/abi_fetch.h"
#include "surfscan/abi_symbols_file.h"
#include "surfscan/abi_unpack.h"
#include "surfscan/change_list_file.h"
#include "surfscan/check_failures.h"
#include "surfscan/check_paths.h"
#include "surfscan/console_log.h"
#include "surfscan/package_tool.h"
#include "surfscan/parallel_checks.h"
#include "surfscan/workspace.h"

namespace {

bool wellFormed(const std::string& name, const std::string& version) {
  return platform::isDebianPackageName(name, true) && platform::isDebianVersion(version);
}

// Unpacks one version's package file and reads its symbols control file; the
// tree is empty when the unpacking failed.
// One version unpacked: its tree, or why it could not be unpacked, and what
// the comparison reads of it.
struct UnpackedSide {
  platform::Result<std::string> tree;
  AbiSide abi;
};

UnpackedSide unpackSide(const VersionToFetch& side) {
  UnpackedSide unpacked{decompressDeb(side.directory, side.name, side.version), {}};
  if (unpacked.tree) {
    unpacked.abi.tree = *unpacked.tree;
    unpacked.abi.symbolsFile = readPackageSymbolsFile(findPackageFile(side.directory, side.name, side.version));
  }
  return unpacked;
}

}  // namespace

Outcome<Verdict> checkBinaryAbi(const std::string& tool, const std::string& oldName, const std::string& oldVersion,
                                const std::string& newName, const std::string& newVersion,
                                const AbiCheckOptions& options) {
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    return tl::unexpected(made.error());
  }
  const std::string label = checkLabel(oldName, oldVersion, newName, newVersion);
  const std::string sourceFail = workSpaceDir("report") + "/sourceFail.txt";
  const VersionToFetch oldSide{workSpaceDir("sourceOld"), oldName, oldVersion};
  const VersionToFetch newSide{workSpaceDir("sourceNew"), newName, newVersion};

  // Asking the package index costs about as long as a fetch, and needs none:
  // it runs beside the fetch.
  std::future<DebugPackages> debugPackages;
  if (wellFormed(oldName, oldVersion) && wellFormed(newName, newVersion)) {
    prepareDebugPackageLookUp();
    debugPackages = std::async(std::launch::async, lookUpDebugPackages, oldName, oldVersion, newName, newVersion);
  }
  // downloadDeb refuses names and versions that are not Debian syntax, so none
  // of them reaches a path below.
  const FetchedVersions fetched = fetchBothVersions(tool, workSpaceDir("sources"), oldSide, newSide);
  if (failedOnFullDisk(fetched.oldFetched) || failedOnFullDisk(fetched.newFetched)) {
    logFetchFailure(fetched.oldFetched);
    logFetchFailure(fetched.newFetched);
    return fullDiskStop("ABI DownloadDeb Fail: " + label);
  }
  if (!fetched.oldFetched || !fetched.newFetched) {
    Log("ABI DownloadDeb Fail: " + label, kLogWarning);
    writeString(sourceFail, "ABI DownloadDeb Fail: " + label + "\n");
    recordCheckFailure({"abi", newName, oldVersion, newVersion, "DownloadDeb",
                        fetchFailureReason(fetched.oldFetched, fetched.newFetched)});
    logFetchFailure(fetched.oldFetched);
    logFetchFailure(fetched.newFetched);
    return Verdict::Failed;
  }

  // Unpacking is mostly decompression on one processor: the two versions go side by side.
  std::future<UnpackedSide> oldUnpacking = std::async(std::launch::async, unpackSide, oldSide);
  UnpackedSide newUnpacked = unpackSide(newSide);
  UnpackedSide oldUnpacked = oldUnpacking.get();
  for (const UnpackedSide* side : {&oldUnpacked, &newUnpacked}) {
    if (!side->tree && side->tree.error().diskFull) {
      platform::logLine(side->tree.error().message + ": " + side->tree.error().detail);
      return fullDiskStop("ABI DecompressDeb Fail: " + label);
    }
  }
  if (!oldUnpacked.tree || !newUnpacked.tree) {
    Log("ABI DecompressDeb Fail: " + label, kLogWarning);
    writeString(sourceFail, "ABI DecompressDeb Fail: " + label + "\n");
    recordCheckFailure({"abi", newName, oldVersion, newVersion, "DecompressDeb",
                        "cannot unpack the package file of " +
                            (!oldUnpacked.tree ? oldName + " " + oldVersion : newName + " " + newVersion) +
                            " with dpkg-deb -X"});
    return Verdict::Failed;
  }
  AbiSide oldAbi = std::move(oldUnpacked.abi);
  AbiSide newAbi = std::move(newUnpacked.abi);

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
    // Each version's debug packages go to its own directory: both fetches run at once.
    std::future<DebugInputs> oldDebug =
        std::async(std::launch::async, fetchDebugInputs, tool, oldSide.directory, debug.oldDebugName,
                   debug.oldHeaderPackages, oldVersion, noDebugInfo->path());
    newAbi.debug = fetchDebugInputs(tool, newSide.directory, debug.newDebugName, debug.newHeaderPackages, newVersion,
                                    noDebugInfo->path());
    oldAbi.debug = oldDebug.get();
  }
  const AbiComparison compared = compareAbi(workSpaceDir("reportAbi"), newName, label, oldAbi, newAbi);
  return reportAbiComparison(label, compared, options, true);
}

Verdict reportAbiComparison(const std::string& label, const AbiComparison& compared, const AbiCheckOptions& options,
                            bool announceSuccess) {
  for (const FailedComparison& failure : compared.failures) {
    const std::string line = "ABI Compare Fail: " + label + ": " + failure.key + " (abidiff: " + failure.reason + ")";
    Log(line, kLogWarning);
    writeString(workSpaceDir("report") + "/sourceFail.txt", line + "\n");
  }
  if (!compared.incompatible.empty()) {
    Log("ABI Incompatible: " + label + " (" + std::to_string(compared.incompatible.size()) + " libraries)",
        kLogWarning);
    return options.failOnIncompatible ? Verdict::Failed : compared.verdict;
  }
  // A check with a failed comparison is no success, whatever else it found.
  if (compared.verdict == Verdict::Passed && announceSuccess) {
    Log("ABI Check Success: " + label, kLogOk);
  }
  return compared.verdict;
}

Outcome<std::optional<CheckTally>> checkAbiChangeList(const std::string& tool, const std::string& changeListPath,
                                                      long long jobs, const AbiCheckOptions& options) {
  const platform::Result<std::string> content = readChangeList(changeListPath);
  if (!content) {
    // The run still goes on to the workbook; only its exit status says it failed.
    std::cout << changeListPath << "  read Error." << std::endl;
    return std::nullopt;
  }
  const std::vector<ChangeListEntry> entries = changeListEntries(*content);
  std::vector<PackageCheck> checks;
  for (const ChangeListEntry& entry : entries) {
    const std::size_t index = checks.size() + 1;
    checks.push_back({checkLabel(entry.oldName, entry.oldVersion, entry.newName, entry.newVersion),
                      [tool, entry, options, index, total = entries.size()]() -> Outcome<CheckOutcome> {
                        std::cout << index << "/" << total << " " << std::flush;
                        const ReportMark mark = ReportMark::abi(entry.newName);
                        return checkBinaryAbi(tool, entry.oldName, entry.oldVersion, entry.newName, entry.newVersion,
                                              options)
                            .map([&](Verdict verdict) { return mark.outcome(verdict); });
                      }});
  }
  return runPackageChecks(checks, jobs);
}
