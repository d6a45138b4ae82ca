#include "imgdelta/source_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>

#include "imgdelta/dpkg_status.h"
#include "imgdelta/settings.h"
#include "imgdelta/show_records.h"
#include "platform/debian_syntax.h"
#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

// The old and new image of a diff share most packages; their lookups are the same.
std::map<std::vector<std::string>, std::string> g_showRecords;

const std::string kNoRecord;

// Room for the names of one run: a quarter of what the system allows for
// arguments and environment together, within bounds that any system offers
// and any tool reads quickly.
std::size_t argumentBudget() {
  constexpr long kLeast = 64 * 1024;
  constexpr long kMost = 1024 * 1024;
  return static_cast<std::size_t>(std::clamp(::sysconf(_SC_ARG_MAX) / 4, kLeast, kMost));
}

std::vector<std::string> showArgv(const std::string& tool, const std::string& name, const std::string& arch) {
  return {tool, "show", name + ":" + arch, name};
}

// An empty architecture (an image without /.disk/info) still gives "name:", as
// the tool expects; anything else must be a valid qualifier.
bool isLookupSafe(const std::string& name, const std::string& arch) {
  if (!platform::isDebianPackageName(name)) {
    return false;
  }
  return arch.empty() || platform::isDebianPackageName(name + ":" + arch, true);
}

// Runs the tool's show operation and returns its standard output; standard
// error is ignored, and so is the status of a single package's run.
platform::ProcessResult runShow(std::vector<std::string> argv) {
  auto request = childRequest(std::move(argv));
  request.output = platform::OutputMode::StdoutOnly;
  return platform::runProcess(request);
}

// One run for all names; each name's first record, or nothing when the run
// cannot stand for one run per name.
std::optional<std::vector<std::string>> showTogether(const std::string& tool, const std::vector<std::string>& names,
                                                     const std::string& arch) {
  std::vector<std::string> argv = {tool, "show"};
  for (const std::string& name : names) {
    argv.push_back(name + ":" + arch);
    argv.push_back(name);
  }
  const auto result = runShow(std::move(argv));
  if (!result.succeeded()) {
    return std::nullopt;
  }
  auto records = splitShowOutput(result.output, names);
  if (!records) {
    return std::nullopt;
  }
  // A name without a record is a package the tool does not know, or one that
  // it skipped among several, or one that apt answers another way when alone
  // (a name that names no package is read as a pattern, whose matches may be
  // listed under the names that follow). Only its own run tells them apart.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if ((*records)[i].empty() && !showRecord(tool, names[i], arch).empty()) {
      return std::nullopt;
    }
  }
  return records;
}

// Asks about the names from first on (of total); progress counts them.
void showChunk(const std::string& tool, const std::vector<std::string>& names, const std::string& arch,
               std::size_t first, std::size_t total, const platform::ProgressLines& progress) {
  const std::string forArch = arch.empty() ? "" : " for " + arch;
  std::optional<std::vector<std::string>> records;
  if (names.size() > 1) {
    progress.step(first + names.size(), total,
                  "show " + std::to_string(names.size()) + " packages with " + tool + forArch);
    records = showTogether(tool, names, arch);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (records) {
      g_showRecords.emplace(showArgv(tool, names[i], arch), (*records)[i]);
    } else {
      progress.step(first + i + 1, total, "show " + names[i] + forArch);
      showRecord(tool, names[i], arch);
    }
  }
}

}  // namespace

SourceAndSize parseShowRecord(const std::string& name, const std::string& output) {
  SourceAndSize result{name, ""};
  int matched = 0;
  auto lines = platform::splitLines(output, platform::LastPiece::Keep);
  result.relations = relationFields(lines, 0);
  for (const auto& line : lines) {
    if (line.empty()) {
      break;
    }
    if (line.starts_with("Source: ")) {
      result.source = fieldWord(line);
      ++matched;
    } else if (line.starts_with("Installed-Size: ")) {
      result.size = fieldWord(line);
      ++matched;
    }
    if (matched == 3) {
      break;
    }
  }
  return result;
}

const std::string& showRecord(const std::string& tool, const std::string& name, const std::string& arch) {
  if (tool.empty() || !isLookupSafe(name, arch)) {
    return kNoRecord;
  }
  auto argv = showArgv(tool, name, arch);
  auto found = g_showRecords.find(argv);
  if (found != g_showRecords.end()) {
    return found->second;
  }
  auto record = firstShowRecord(runShow(argv).output);
  return g_showRecords.emplace(std::move(argv), std::move(record)).first->second;
}

void showRecords(const std::string& tool, const std::vector<std::string>& names, const std::string& arch,
                 const platform::ProgressLines& progress) {
  if (tool.empty()) {
    return;
  }
  // Only names not yet known, each once, and never one the tool must not see.
  std::vector<std::string> asked;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (isLookupSafe(name, arch) && !g_showRecords.contains(showArgv(tool, name, arch)) && seen.insert(name).second) {
      asked.push_back(name);
    }
  }
  const std::size_t budget = argumentBudget();
  std::size_t done = 0;
  while (done < asked.size()) {
    // Each name costs its two arguments, their ends and their pointers.
    std::size_t end = done;
    std::size_t bytes = 0;
    while (end < asked.size() && (end == done || bytes + 2 * asked[end].size() + arch.size() + 3 + 16 <= budget)) {
      bytes += 2 * asked[end].size() + arch.size() + 3 + 16;
      ++end;
    }
    const std::vector<std::string> chunk(asked.begin() + static_cast<std::ptrdiff_t>(done),
                                         asked.begin() + static_cast<std::ptrdiff_t>(end));
    showChunk(tool, chunk, arch, done, asked.size(), progress);
    done = end;
  }
}

SourceAndSize lookupSource(const std::string& tool, const std::string& name, const std::string& arch) {
  if (tool.empty()) {
    return {};
  }
  if (!isLookupSafe(name, arch)) {
    return {name, ""};
  }
  return parseShowRecord(name, showRecord(tool, name, arch));
}
