/*
 * Checks one source package's API between two versions. checkSourceApi fetches both sources, then
 * fetches and unpacks the development packages that each version builds, so that their installed
 * headers join the source trees and decide which headers count as exported. It then rewrites both
 * trees for the host's preprocessor, generates an API document in each tree and compares the two
 * with doApiCompare. A failed step becomes a Failed verdict with a report line and a recorded
 * failure; a full disk, or an error from the workspace or the generation, stops the run instead.
 */
#include "surfscan/api_check.h"

#include <unistd.h>

#include <optional>

#include "platform/deb822.h"
#include "platform/debian_syntax.h"
#include "platform/file_util.h"
#include "platform/logger.h"
#include "platform/process_runner.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"
#include "surfscan/api_document.h"
#include "surfscan/api_generate.h"
#include "surfscan/check_failures.h"
#include "surfscan/check_paths.h"
#include "surfscan/console_log.h"
#include "surfscan/export_headers.h"
#include "surfscan/go_strings.h"
#include "surfscan/host_view.h"
#include "surfscan/installed_headers.h"
#include "surfscan/package_tool.h"
#include "surfscan/version_strings.h"
#include "surfscan/workspace.h"

namespace {

// Each tree's document lands at tree + "/" + this path, which is also where the comparison reads
// it.
const char* const kDocumentPath = "debian/api.json";

std::string reportPath(const std::string& file) { return workSpaceDir("report") + "/" + file; }

// The shared end of every failed step: it warns on the console, adds one line to the named report
// file, records the failure and yields Failed, so the caller can return it directly.
Verdict failCheck(const std::string& consoleText, const std::string& reportFile, const std::string& reportText,
                  const CheckFailure& failure) {
  Log(consoleText, kLogWarning);
  writeString(reportPath(reportFile), reportText + "\n");
  recordCheckFailure(failure);
  return Verdict::Failed;
}

// Runs a step with its logger lines held back and then written as they were,
// so the last of them can tell why the step failed.
template <typename Step>
auto runLogged(Step step, std::string& lastMessage, const std::string& fallback) {
  // Held in an optional so the capture can be ended by reset before the held lines are written
  // back, which keeps that write out of the capture.
  std::optional<platform::LogCapture> capture(std::in_place);
  auto result = step();
  const std::string lines = capture->take();
  capture.reset();
  platform::writeToDescriptor(STDERR_FILENO, lines);
  // The reason is set even when the step succeeds; the callers read it only after a failure.
  lastMessage = lastLoggedMessage(lines, fallback);
  return result;
}

// Unpacks a package file into a private directory; nothing when it fails.
std::optional<platform::TemporaryDirectory> unpackPackage(const std::string& packageFile) {
  platform::Result<platform::TemporaryDirectory> directory =
      platform::TemporaryDirectory::create("/tmp/surfscan-devXXXXXX");
  if (!directory) {
    return std::nullopt;
  }
  platform::ProcessRequest request;
  // -x extracts without listing the members. On failure the directory is dropped and nothing is
  // returned, and the caller treats the package as unfetched.
  request.argv = {"/usr/bin/dpkg-deb", "-x", packageFile, directory->path()};
  if (!platform::runProcess(request).succeeded()) {
    return std::nullopt;
  }
  return std::move(*directory);
}

// One report line per development package that could not be fetched.
std::string unknownExportNotes(const InstalledHeaders& oldSide, const InstalledHeaders& newSide) {
  std::string notes;
  for (const InstalledHeaders* side : {&oldSide, &newSide}) {
    for (const std::string& package : side->unfetched) {
      // Gives lines such as "[Unknown_export] : libfoo-dev 1.4-3 could not be fetched: export
      // flags are unknown", the old side's first.
      notes += "[Unknown_export] : " + package + " could not be fetched: export flags are unknown\n";
    }
  }
  return notes;
}

}  // namespace

std::vector<platform::Deb822Stanza> showPackage(const std::string& package) {
  platform::ProcessRequest request;
  request.argv = {"apt-cache", "show", package};
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  // A failed apt-cache gives no stanzas, the same as for a package the index lacks.
  return result.succeeded() ? platform::parseDeb822(result.output) : std::vector<platform::Deb822Stanza>{};
}

std::vector<BuiltBinary> builtBinaries(const std::string& descriptor, const std::string& source,
                                       const std::string& version,
                                       const std::function<bool(const std::string&)>& wanted) {
  std::vector<BuiltBinary> binaries;
  for (std::string word : platform::splitWords(binaryFieldLine(descriptor))) {
    // Binary separates names with commas: "libfoo1, libfoo-dev" splits into "libfoo1," and
    // "libfoo-dev", and the comma is then erased.
    std::erase(word, ',');
    // A name from the descriptor reaches the package tools only in Debian syntax.
    if (!wanted(word) || !platform::isDebianPackageName(word)) {
      continue;
    }
    // The binaries of a source version can carry another version (a binNMU, a
    // point release that rebuilt them); a package the index lacks is not built
    // for this architecture.
    std::vector<platform::Deb822Stanza> stanzas = showPackage(word);
    std::string binaryVersion = builtBinaryVersion(stanzas, word, source, fetchVersion(version));
    if (!binaryVersion.empty()) {
      binaries.push_back({std::move(word), std::move(binaryVersion), std::move(stanzas)});
    }
  }
  return binaries;
}

std::string binaryFieldLine(const std::string& descriptor) {
  // A signed descriptor starts with the signature's header stanza ("Hash: ..."):
  // the field is looked for in every stanza.
  for (const platform::Deb822Stanza& stanza : platform::parseDeb822(descriptor)) {
    if (stanza.field("Binary")) {
      return std::string(stanza.firstLine("Binary"));
    }
  }
  // For text without a Binary field, its first line, with blanks trimmed, is read as the field's
  // value.
  return platform::trimBlanks(descriptor.substr(0, descriptor.find('\n')));
}

Outcome<InstalledHeaders> findInstalledHeaders(const std::string& tool, const std::string& directory,
                                               const std::string& name, const std::string& version) {
  InstalledHeaders installed;
  const std::string descriptor = descriptorPath(directory, name, version);
  const platform::Result<std::string> content = readForLines(descriptor);
  // A missing descriptor returns headers with anyPackage false, so exportHeaders treats this side
  // as unknown.
  if (!content) {
    Log(descriptor + " no such file or directory.", kLogWarning);
    return installed;
  }
  const std::string tree = sourceTreePath(directory, name, version);
  for (const BuiltBinary& binary : builtBinaries(*content, name, version, [](const std::string& package) {
         // "-dev" anywhere in the name counts, so libfoo-dev and libfoo-dev-tools both pass.
         return package.find("-dev") != std::string::npos;
       })) {
    const std::string& word = binary.name;
    const std::string& binaryVersion = binary.version;
    // exportHeaders trusts only a side with at least one development package and nothing
    // unfetched.
    installed.anyPackage = true;
    const platform::Result<void> fetched = downloadDeb(tool, directory, word, binaryVersion);
    if (failedOnFullDisk(fetched)) {
      logFetchFailure(fetched);
      // A full disk stops the whole run at once; any other fetch failure only marks this package
      // as unfetched.
      return fullDiskStop("DownloadDeb Fail: " + word + " " + binaryVersion);
    }
    const std::string packageFile = fetched ? findPackageFile(directory, word, binaryVersion) : "";
    std::optional<platform::TemporaryDirectory> unpacked;
    if (!packageFile.empty()) {
      unpacked = unpackPackage(packageFile);
    }
    if (!unpacked) {
      Log(word + " " + binaryVersion + " could not be fetched: export flags of " + name + " " + version +
              " are unknown",
          kLogWarning);
      logFetchFailure(fetched);
      installed.unfetched.push_back(word + " " + binaryVersion);
      continue;
    }
    // Only headers under /usr/include are placed into the tree, and their paths become this side's
    // export headers.
    for (std::string& path : placeInstalledHeaders(unpacked->path() + "/usr/include", tree)) {
      installed.paths.push_back(std::move(path));
    }
  }
  return installed;
}

ExportHeaders exportHeaders(const InstalledHeaders& oldSide, const InstalledHeaders& newSide) {
  // Known means at least one development package, each of them fetched and unpacked. For example,
  // an old side with paths P and a new side whose libfoo-dev was not fetched both get P.
  const auto known = [](const InstalledHeaders& side) { return side.anyPackage && side.unfetched.empty(); };
  // No development package anywhere: every header counts as exported.
  if (!known(oldSide) && !known(newSide)) {
    return {{""}, {""}};
  }
  // One side unknown: the other side's headers stand in for it.
  return {known(oldSide) ? oldSide.paths : newSide.paths, known(newSide) ? newSide.paths : oldSide.paths};
}

std::string formatApiChanges(const ApiChangeMap& changes) {
  std::string text;
  for (const auto& [path, entries] : changes) {
    // A path holding " : " is written as a line of its own; any other path gets a banner such as
    // "--- CHECK CHANGE IN <foo.h> ---" before its "flag : data" lines.
    if (path.find(" : ") != std::string::npos) {
      text += path + "\n";
    } else {
      text += "\n\t--- CHECK CHANGE IN <" + path + "> ---\n";
    }
    for (const apiData& entry : entries) {
      text += entry.Flag + " : " + entry.Data + "\n";
    }
  }
  return text;
}

Outcome<Verdict> checkSourceApi(const std::string& tool, const std::string& name, const std::string& oldVersion,
                                const std::string& newVersion, ApiDocuments* documents) {
  // This runs for every check, also when a change-list run has already made the workspace.
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    return tl::unexpected(made.error());
  }
  const std::string label = checkLabel(name, oldVersion, newVersion);
  const std::string& oldDir = workSpaceDir("sourceOld");
  const std::string& newDir = workSpaceDir("sourceNew");

  // Both fetches run before either result is looked at, so a full disk on either side is caught as
  // a full disk.
  const platform::Result<void> oldFetched = downloadSource(tool, oldDir, name, oldVersion);
  const platform::Result<void> newFetched = downloadSource(tool, newDir, name, newVersion);
  if (failedOnFullDisk(oldFetched) || failedOnFullDisk(newFetched)) {
    logFetchFailure(oldFetched);
    logFetchFailure(newFetched);
    return fullDiskStop("DownloadSource Fail: " + label);
  }
  // Any other fetch failure fails only this check, with a reason built from both results.
  if (!oldFetched || !newFetched) {
    const Verdict failed =
        failCheck("DownloadSource Fail: " + label, "sourceFail.txt", "SourceDownload Fail: " + label,
                  {"api", name, oldVersion, newVersion, "SourceDownload", fetchFailureReason(oldFetched, newFetched)});
    logFetchFailure(oldFetched);
    logFetchFailure(newFetched);
    return failed;
  }

  // Before the generation: headers that only the packages hold join the trees.
  const Outcome<InstalledHeaders> oldInstalled = findInstalledHeaders(tool, oldDir, name, oldVersion);
  // A full disk while fetching the old side's packages stops the run before the new side's are
  // fetched.
  if (!oldInstalled) {
    return tl::unexpected(oldInstalled.error());
  }
  const Outcome<InstalledHeaders> newInstalled = findInstalledHeaders(tool, newDir, name, newVersion);
  if (!newInstalled) {
    return tl::unexpected(newInstalled.error());
  }

  const std::string oldTree = sourceTreePath(oldDir, name, oldVersion);
  const std::string newTree = sourceTreePath(newDir, name, newVersion);
  // What the preprocessor decides on this host: false branches out, field macros in.
  if (const auto predefined = hostPredefinedMacros()) {
    rewriteTreeForHost(oldTree, oldInstalled->paths, *predefined);
    rewriteTreeForHost(newTree, newInstalled->paths, *predefined);
  } else {
    // Without host macros both trees stay as fetched, and this log line is the only trace of it.
    platform::logLine("cpp cannot be run: preprocessor branches are not decided for the host");
  }
  std::string oldReason;
  // Both documents are generated before either verdict is judged; an error, as opposed to a Failed
  // verdict, returns at once.
  const Outcome<Verdict> oldGenerated =
      runLogged([&] { return createJson(oldTree, kDocumentPath); }, oldReason, "no API document of " + oldTree);
  if (!oldGenerated) {
    return oldGenerated;
  }
  std::string newReason;
  const Outcome<Verdict> newGenerated =
      runLogged([&] { return createJson(newTree, kDocumentPath); }, newReason, "no API document of " + newTree);
  if (!newGenerated) {
    return newGenerated;
  }
  // The reason reported is the old side's when that side failed, otherwise the new side's.
  if (combine(*oldGenerated, *newGenerated) == Verdict::Failed) {
    return failCheck(
        "CreateJson Fail: " + label, "sourceJsonFail.txt", "CreateJson Fail: " + label,
        {"api", name, oldVersion, newVersion, "CreateJson", *oldGenerated == Verdict::Failed ? oldReason : newReason});
  }

  std::string compareReason;
  // The export headers come from the packages found before generation.
  const ExportHeaders exports = exportHeaders(*oldInstalled, *newInstalled);
  const auto [indicator, changes] =
      runLogged([&] { return doApiCompare(oldTree + "/" + kDocumentPath, newTree + "/" + kDocumentPath, exports); },
                compareReason, "the API documents could not be compared");
  // A negative indicator means doApiCompare refused an empty document path.
  if (indicator < 0) {
    return failCheck("CompareJson Fail: " + label, "sourceJsonFail.txt", "CompareJson Fail: " + label,
                     {"api", name, oldVersion, newVersion, "CompareJson", compareReason});
  }
  // Filled only after a successful comparison, so a joined check sees compared as true only then.
  if (documents != nullptr) {
    *documents = {true, oldTree + "/" + kDocumentPath, newTree + "/" + kDocumentPath, exports};
  }
  const std::string apiReport = workSpaceDir("reportApi") + "/" + name + ".txt";
  // Bit 1 of the indicator stands for function changes and bit 2 for aggregate changes. Either one
  // writes the label and the unknown-export notes first, with the formatted changes below them.
  if (indicator > 0) {
    Log("Have change: " + label, kLogOk);
    writeString(apiReport, label + "\n" + unknownExportNotes(*oldInstalled, *newInstalled));
  } else {
    Log("There is no change: " + label, kLogOk);
    writeString(reportPath("sourceNoChange.txt"), "There is no change: " + label + "\n");
  }
  if (!changes.empty()) {
    writeString(apiReport, formatApiChanges(changes));
  }
  // A found change still passes: the verdict says whether the check ran, and the reports say what
  // changed.
  return Verdict::Passed;
}
