#include "surfscan/api_check.h"

#include <unistd.h>

#include <optional>

#include "platform/deb822.h"
#include "platform/file_util.h"
#include "platform/logger.h"
#include "platform/process_runner.h"
#include "platform/text.h"
#include "surfscan/api_document.h"
#include "surfscan/api_generate.h"
#include "surfscan/check_failures.h"
#include "surfscan/check_paths.h"
#include "surfscan/console_log.h"
#include "surfscan/export_headers.h"
#include "surfscan/package_tool.h"
#include "surfscan/version_strings.h"
#include "surfscan/workspace.h"

namespace {

const char* const kDocumentPath = "debian/api.json";

std::string reportPath(const std::string& file) { return workSpaceDir("report") + "/" + file; }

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
  std::optional<platform::LogCapture> capture(std::in_place);
  auto result = step();
  const std::string lines = capture->take();
  capture.reset();
  platform::writeToDescriptor(STDERR_FILENO, lines);
  lastMessage = lastLoggedMessage(lines, fallback);
  return result;
}

std::vector<std::string> listPackageHeaders(const std::string& packageFile) {
  platform::ProcessRequest request;
  request.argv = {"dpkg", "-c", packageFile};
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    return {};
  }
  return headerBaseNames(result.output);
}

}  // namespace

std::string binaryFieldLine(const std::string& descriptor) {
  // A signed descriptor starts with the signature's header stanza ("Hash: ..."):
  // the field is looked for in every stanza.
  for (const platform::Deb822Stanza& stanza : platform::parseDeb822(descriptor)) {
    if (stanza.field("Binary")) {
      return std::string(stanza.firstLine("Binary"));
    }
  }
  return platform::trimBlanks(descriptor.substr(0, descriptor.find('\n')));
}

std::vector<std::string> headerBaseNames(const std::string& listing) {
  std::vector<std::string> names;
  for (const std::string& line : platform::splitLines(listing, platform::LastPiece::DropIfEmpty)) {
    const std::vector<std::string> fields = platform::splitWords(line);
    if (fields.size() >= 6 && fields[5].ends_with('h')) {
      const std::size_t slash = fields[5].rfind('/');
      names.push_back(slash == std::string::npos ? fields[5] : fields[5].substr(slash + 1));
    }
  }
  return names;
}

Outcome<std::set<std::string>> findExportHeadFiles(const std::string& tool, const std::string& directory,
                                                   const std::string& name, const std::string& version) {
  const std::string descriptor = descriptorPath(directory, name, version);
  const platform::Result<std::string> content = readForLines(descriptor);
  if (!content) {
    Log(descriptor + " no such file or directory.", kLogWarning);
    return std::set<std::string>{};
  }
  std::vector<std::string> baseNames;
  for (std::string word : platform::splitWords(binaryFieldLine(*content))) {
    if (word.find("-dev") == std::string::npos) {
      continue;
    }
    std::erase(word, ',');
    if (const platform::Result<void> fetched = downloadDeb(tool, directory, word, version); !fetched) {
      if (failedOnFullDisk(fetched)) {
        logFetchFailure(fetched);
        return fullDiskStop("DownloadDeb Fail: " + word + " " + version);
      }
      continue;
    }
    const std::string packageFile = findPackageFile(directory, word, version);
    if (packageFile.empty()) {
      continue;
    }
    for (std::string& baseName : listPackageHeaders(packageFile)) {
      baseNames.push_back(std::move(baseName));
    }
  }
  std::set<std::string> found;
  if (baseNames.empty()) {
    return found;
  }
  const TreeNameIndex tree(sourceTreePath(directory, name, version));
  for (const std::string& baseName : baseNames) {
    if (!baseName.empty()) {
      tree.findName(baseName, found);
    }
  }
  return found;
}

std::vector<std::string> compareHeadsMap(const std::set<std::string>& oldHeads, const std::set<std::string>& newHeads) {
  std::set<std::string> both = oldHeads;
  both.insert(newHeads.begin(), newHeads.end());
  if (both.empty()) {
    return {""};
  }
  std::vector<std::string> entries;
  for (std::string path : both) {
    for (std::size_t at = path.find("./"); at != std::string::npos; at = path.find("./", at)) {
      path.erase(at, 2);
    }
    entries.push_back(std::move(path));
  }
  return entries;
}

std::string formatApiChanges(const ApiChangeMap& changes) {
  std::string text;
  for (const auto& [path, entries] : changes) {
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
                                const std::string& newVersion) {
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    return tl::unexpected(made.error());
  }
  const std::string label = checkLabel(name, oldVersion, newVersion);
  const std::string& oldDir = workSpaceDir("sourceOld");
  const std::string& newDir = workSpaceDir("sourceNew");

  const platform::Result<void> oldFetched = downloadSource(tool, oldDir, name, oldVersion);
  const platform::Result<void> newFetched = downloadSource(tool, newDir, name, newVersion);
  if (failedOnFullDisk(oldFetched) || failedOnFullDisk(newFetched)) {
    logFetchFailure(oldFetched);
    logFetchFailure(newFetched);
    return fullDiskStop("DownloadSource Fail: " + label);
  }
  if (!oldFetched || !newFetched) {
    const Verdict failed =
        failCheck("DownloadSource Fail: " + label, "sourceFail.txt", "SourceDownload Fail: " + label,
                  {"api", name, oldVersion, newVersion, "SourceDownload", fetchFailureReason(oldFetched, newFetched)});
    logFetchFailure(oldFetched);
    logFetchFailure(newFetched);
    return failed;
  }

  const std::string oldTree = sourceTreePath(oldDir, name, oldVersion);
  const std::string newTree = sourceTreePath(newDir, name, newVersion);
  std::string oldReason;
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
  if (combine(*oldGenerated, *newGenerated) == Verdict::Failed) {
    return failCheck(
        "CreateJson Fail: " + label, "sourceJsonFail.txt", "CreateJson Fail: " + label,
        {"api", name, oldVersion, newVersion, "CreateJson", *oldGenerated == Verdict::Failed ? oldReason : newReason});
  }

  const Outcome<std::set<std::string>> oldHeads = findExportHeadFiles(tool, oldDir, name, oldVersion);
  if (!oldHeads) {
    return tl::unexpected(oldHeads.error());
  }
  const Outcome<std::set<std::string>> newHeads = findExportHeadFiles(tool, newDir, name, newVersion);
  if (!newHeads) {
    return tl::unexpected(newHeads.error());
  }
  setExportHeaders(compareHeadsMap(*oldHeads, *newHeads));

  std::string compareReason;
  const auto [indicator, changes] =
      runLogged([&] { return doApiCompare(oldTree + "/" + kDocumentPath, newTree + "/" + kDocumentPath); },
                compareReason, "the API documents could not be compared");
  if (indicator < 0) {
    return failCheck("CompareJson Fail: " + label, "sourceJsonFail.txt", "CompareJson Fail: " + label,
                     {"api", name, oldVersion, newVersion, "CompareJson", compareReason});
  }
  const std::string apiReport = workSpaceDir("reportApi") + "/" + name + ".txt";
  if (indicator > 0) {
    Log("Have change: " + label, kLogOk);
    writeString(apiReport, label + "\n");
  } else {
    Log("There is no change: " + label, kLogOk);
    writeString(reportPath("sourceNoChange.txt"), "There is no change: " + label + "\n");
  }
  if (!changes.empty()) {
    writeString(apiReport, formatApiChanges(changes));
  }
  return Verdict::Passed;
}
