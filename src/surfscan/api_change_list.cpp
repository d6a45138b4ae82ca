/*
 * Turns a change list into API checks. The package names of each "Upgrade" line are mapped to
 * source packages through the package tool's show command, which gives one "old new" entry per
 * source. checkApiChangeList then makes the workspace and builds one deferred check per source for
 * runPackageChecks. Each check prints its place, appends its line to report/sourceList.txt and
 * marks the SourceCheck's verdict with its API report.
 */
#include "surfscan/api_change_list.h"

#include <iostream>
#include <set>
#include <vector>

#include "platform/deb822.h"
#include "platform/debian_syntax.h"
#include "platform/process_runner.h"
#include "platform/text.h"
#include "surfscan/api_check.h"
#include "surfscan/change_list_file.h"
#include "surfscan/check_paths.h"
#include "surfscan/go_strings.h"
#include "surfscan/package_tool.h"
#include "surfscan/parallel_checks.h"
#include "surfscan/version_strings.h"
#include "surfscan/workspace.h"

std::string sourceFromShowOutput(const std::string& output, const std::string& fallback) {
  const platform::Deb822Stanza stanza = platform::firstDeb822Stanza(output);
  if (!stanza.field("Source")) {
    return fallback;
  }
  // A binary built at a version other than its source's shows "Source: foo (1.2-3)"; taking the
  // first word keeps only the source name.
  return std::string(platform::firstWordOf(stanza.firstLine("Source")));
}

std::string cmdGetSource(const std::string& tool, const std::string& name) {
  // An invalid name reaches no tool; the check under its own name then fails
  // like a failed fetch.
  if (!platform::isDebianPackageName(name, true)) {
    return name;
  }
  // "name:arch", as apt list and dpkg -l print it, is looked up by its name: a
  // source package has no architecture.
  const std::string bareName = name.substr(0, name.find(':'));
  platform::ProcessRequest request;
  // For "libfoo1:amd64" the tool is asked about "libfoo1"; a name with no ':' stays whole, because
  // find gives npos and substr takes everything.
  request.argv = {tool, "show", bareName};
  request.output = platform::OutputMode::StdoutOnly;
  // A tool that fails or shows nothing leaves no Source field, so the bare name stands in as the
  // source.
  return sourceFromShowOutput(platform::runProcess(request).output, bareName);
}

SourceMap sourceMapFromText(const std::string& text, const std::function<std::string(const std::string&)>& lookup) {
  SourceMap sources;
  for (const ChangeListEntry& entry : changeListEntries(text)) {
    // A renamed package usually keeps its source; when it moved to another
    // one, each source is checked, once.
    std::vector<std::string> names = {entry.oldName};
    if (entry.renamed()) {
      names.push_back(entry.newName);
    }
    // A set, so two names on one line with the same source give one entry: libfoo1 renamed to
    // libfoo2, both built from foo, map foo once.
    std::set<std::string> lineSources;
    for (const std::string& name : names) {
      const std::string source = lookup(name);
      // A source whose text holds ":QZPkg" gets no entry.
      if (source.find(":QZPkg") == std::string::npos) {
        lineSources.insert(source);
      }
    }
    for (const std::string& source : lineSources) {
      // Plain assignment, so a later line of the same source overwrites the versions of an earlier
      // one.
      sources[source] = entry.oldVersion + " " + entry.newVersion;
    }
  }
  return sources;
}

Outcome<SourceMap> getSourceName(const std::string& tool, const std::string& changeListPath) {
  // Any failure, a directory or a FIFO included, is the same fatal error.
  const platform::Result<std::string> content = readChangeList(changeListPath);
  if (!content) {
    return fatalError(changeListPath + " read fail.");
  }
  return sourceMapFromText(*content, [&tool](const std::string& name) { return cmdGetSource(tool, name); });
}

Outcome<CheckTally> checkApiChangeList(const std::string& tool, const std::string& changeListPath, long long jobs,
                                       const SourceCheck& check) {
  const Outcome<SourceMap> sources = getSourceName(tool, changeListPath);
  if (!sources) {
    return tl::unexpected(sources.error());
  }
  // Made once before any check is built; a workspace that cannot be made stops the run before any
  // check starts.
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    return tl::unexpected(made.error());
  }
  std::vector<PackageCheck> checks;
  for (const auto& [source, versions] : *sources) {
    // The place is one-based and taken before the push; map order makes the progress follow the
    // source names alphabetically.
    const std::size_t index = checks.size() + 1;
    const std::size_t total = sources->size();
    const std::string oldVersion = splitStrBefore(versions, " ");
    const std::string newVersion = secondField(versions, " ");
    checks.push_back(
        {checkLabel(source, oldVersion, newVersion),
         [check, name = source, line = versions, oldVersion, newVersion, index, total]() -> Outcome<CheckOutcome> {
           std::cout << index << "/" << total << " " << std::flush;
           writeString(workSpaceDir("report") + "/sourceList.txt", name + " " + line + "\n");
           const ReportMark mark = ReportMark::api(name);
           // map converts only a value: an error from check passes on unchanged.
           return check(name, oldVersion, newVersion).map([&](Verdict verdict) { return mark.outcome(verdict); });
         }});
  }
  return runPackageChecks(checks, jobs);
}
