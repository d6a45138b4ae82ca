#include "surfscan/api_change_list.h"

#include <iostream>
#include <vector>

#include "platform/deb822.h"
#include "platform/debian_syntax.h"
#include "platform/process_runner.h"
#include "platform/text.h"
#include "surfscan/api_check.h"
#include "surfscan/change_list_file.h"
#include "surfscan/package_tool.h"
#include "surfscan/parallel_checks.h"
#include "surfscan/version_strings.h"
#include "surfscan/workspace.h"

std::string sourceFromShowOutput(const std::string& output, const std::string& fallback) {
  const platform::Deb822Stanza stanza = platform::firstDeb822Stanza(output);
  if (!stanza.field("Source")) {
    return fallback;
  }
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
  request.argv = {tool, "show", bareName};
  request.output = platform::OutputMode::StdoutOnly;
  return sourceFromShowOutput(platform::runProcess(request).output, bareName);
}

SourceMap sourceMapFromText(const std::string& text, const std::function<std::string(const std::string&)>& lookup) {
  SourceMap sources;
  for (const std::string& line : changeListLines(text)) {
    const std::vector<std::string> words = platform::splitWords(line);
    if (words.size() != 5 || words[0] != "Upgrade") {
      continue;
    }
    const std::string source = lookup(words[1]);
    if (source.find(":QZPkg") != std::string::npos) {
      continue;
    }
    sources[source] = words[2] + " " + words[4];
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

Outcome<Verdict> checkApiChangeList(const std::string& tool, const std::string& changeListPath, long long jobs) {
  const Outcome<SourceMap> sources = getSourceName(tool, changeListPath);
  if (!sources) {
    return tl::unexpected(sources.error());
  }
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    return tl::unexpected(made.error());
  }
  std::vector<PackageCheck> checks;
  for (const auto& [source, versions] : *sources) {
    const std::size_t index = checks.size() + 1;
    const std::size_t total = sources->size();
    checks.emplace_back([tool, name = source, line = versions, index, total]() -> Outcome<Verdict> {
      std::cout << index << "/" << total << " " << std::flush;
      writeString(workSpaceDir("report") + "/sourceList.txt", name + " " + line + "\n");
      return checkSourceApi(tool, name, splitStrBefore(line, " "), secondField(line, " "));
    });
  }
  return runPackageChecks(checks, jobs);
}
