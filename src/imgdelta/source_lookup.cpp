#include "imgdelta/source_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "imgdelta/settings.h"
#include "imgdelta/show_records.h"
#include "platform/debian_syntax.h"
#include "platform/process_runner.h"

namespace {

// The old and new image of a diff share most packages; their lookups are the same.
std::map<std::vector<std::string>, platform::Deb822Stanza> g_showRecords;

const platform::Deb822Stanza kNoRecord;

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

// Folded relation fields continue on the next line; the rename rule reads them
// as one line.
std::string unfolded(std::string_view value) {
  std::string text(value);
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Cuts names into runs whose argument vectors fit the budget.
std::vector<std::vector<std::string>> chunksOf(const std::vector<std::string>& names, const std::string& arch) {
  const std::size_t budget = argumentBudget();
  std::vector<std::vector<std::string>> chunks;
  std::size_t bytes = 0;
  for (const std::string& name : names) {
    // Each name costs its two arguments, their ends and their pointers.
    const std::size_t cost = 2 * name.size() + arch.size() + 3 + 16;
    if (chunks.empty() || bytes + cost > budget) {
      chunks.emplace_back();
      bytes = 0;
    }
    chunks.back().push_back(name);
    bytes += cost;
  }
  return chunks;
}

// How one run over several names went.
enum class RunOutcome {
  Split,      // its answers are in answers (some may be Unsure)
  NoneKnown,  // it failed without output: the tool knows none of the names
  Failed,     // it failed otherwise: only single runs tell
};

// Asks about several names in one run and splits the answer. A run that fails
// without output means "none known" only from a tool that answered several
// names at once before; one that refuses several names fails the same way.
RunOutcome showTogether(const std::string& tool, const std::vector<std::string>& names, const std::string& arch,
                        bool severalWork, std::vector<ShowAnswer>& answers) {
  std::vector<std::string> argv = {tool, "show"};
  for (const std::string& name : names) {
    argv.push_back(name + ":" + arch);
    argv.push_back(name);
  }
  const auto result = runShow(std::move(argv));
  if (!result.succeeded()) {
    return severalWork && result.started && result.termSignal == 0 && result.output.empty() ? RunOutcome::NoneKnown
                                                                                            : RunOutcome::Failed;
  }
  answers = splitShowOutput(result.output, names);
  return RunOutcome::Split;
}

}  // namespace

SourceAndSize parseShowRecord(const std::string& name, const platform::Deb822Stanza& record) {
  SourceAndSize result{name, ""};
  if (const auto source = record.field("Source")) {
    result.source = std::string(platform::firstWordOf(*source));
  }
  result.size = std::string(platform::firstWordOf(record.fieldOr("Installed-Size")));
  result.relations = {unfolded(record.fieldOr("Provides")), unfolded(record.fieldOr("Replaces")),
                      unfolded(record.fieldOr("Breaks"))};
  return result;
}

const platform::Deb822Stanza& showRecord(const std::string& tool, const std::string& name, const std::string& arch) {
  if (tool.empty() || !isLookupSafe(name, arch)) {
    return kNoRecord;
  }
  auto argv = showArgv(tool, name, arch);
  auto found = g_showRecords.find(argv);
  if (found != g_showRecords.end()) {
    return found->second;
  }
  auto record = platform::firstDeb822Stanza(runShow(argv).output);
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
  const std::string forArch = arch.empty() ? "" : " for " + arch;
  std::size_t done = 0;
  const auto step = [&](std::size_t count, const std::string& what) {
    done += count;
    progress.step(std::min(done, asked.size()), asked.size(), what);
  };
  bool severalWork = false;
  std::vector<std::string> alone;
  std::vector<std::string> again;
  // First one run for all names, then one for those it left without a record;
  // whatever is still unsure after that is asked alone.
  for (int round = 0; round < 2; ++round) {
    const std::vector<std::string> pending = round == 0 ? asked : std::exchange(again, {});
    if (round == 1 && pending.size() == 1) {
      alone.push_back(pending.front());
      break;
    }
    for (const auto& chunk : chunksOf(pending, arch)) {
      if (chunk.size() == 1) {
        alone.push_back(chunk.front());
        continue;
      }
      step(round == 0 ? chunk.size() : 0, "show " + std::to_string(chunk.size()) + " packages with " + tool + forArch);
      std::vector<ShowAnswer> answers;
      const RunOutcome outcome = showTogether(tool, chunk, arch, severalWork, answers);
      if (outcome == RunOutcome::Failed) {
        alone.insert(alone.end(), chunk.begin(), chunk.end());
        continue;
      }
      answers.resize(chunk.size());
      severalWork = severalWork || outcome == RunOutcome::Split;
      for (std::size_t i = 0; i < chunk.size(); ++i) {
        const ShowAnswerKind kind = outcome == RunOutcome::NoneKnown ? ShowAnswerKind::Absent : answers[i].kind;
        if (kind == ShowAnswerKind::Found || (kind == ShowAnswerKind::Absent && round == 1)) {
          g_showRecords.emplace(showArgv(tool, chunk[i], arch), std::move(answers[i].record));
        } else if (round == 0) {
          again.push_back(chunk[i]);
        } else {
          alone.push_back(chunk[i]);
        }
      }
    }
  }
  for (const std::string& name : alone) {
    progress.step(std::min(++done, asked.size()), asked.size(), "show " + name + forArch);
    showRecord(tool, name, arch);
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
