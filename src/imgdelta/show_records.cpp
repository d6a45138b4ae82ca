#include "imgdelta/show_records.h"

#include <algorithm>
#include <optional>

namespace {

// Tells whether a Package field names the package: its name, or the name with
// an architecture qualifier.
bool namesPackage(std::string_view package, std::string_view name) {
  return package == name || (package.starts_with(name) && package.substr(name.size()).starts_with(':'));
}

// Records that named no asked package, found after the answer of the name at
// index after (names.size() when none was answered yet).
struct ForeignRun {
  std::size_t after;
  platform::Deb822Stanza first;
};

}  // namespace

std::vector<ShowAnswer> splitShowOutput(std::string_view output, const std::vector<std::string>& names) {
  std::vector<ShowAnswer> answers(names.size());
  std::vector<bool> found(names.size(), false);
  std::vector<ForeignRun> foreign;
  const std::size_t none = names.size();
  std::size_t current = none;
  for (platform::Deb822Stanza& record : platform::parseDeb822(output)) {
    const std::optional<std::string_view> package = record.field("Package");
    std::size_t owner = current == none ? 0 : current;
    while (package && owner < names.size() && !namesPackage(*package, names[owner])) {
      ++owner;
    }
    if (!package || owner == names.size()) {
      if (foreign.empty() || foreign.back().after != current) {
        foreign.push_back({current, std::move(record)});
      }
      continue;
    }
    current = owner;
    if (!found[owner]) {
      found[owner] = true;
      answers[owner] = {ShowAnswerKind::Found, std::move(record)};
    }
  }
  for (const ForeignRun& run : foreign) {
    // The place of the run: the unanswered names after the one answered before it.
    const std::size_t start = run.after == none ? 0 : run.after + 1;
    std::size_t end = start;
    while (end < names.size() && !found[end]) {
      ++end;
    }
    if (end - start == 1) {
      found[start] = true;
      answers[start] = {ShowAnswerKind::Found, run.first};
      continue;
    }
    // No name between two answered ones: either of them may be a pattern.
    const std::size_t from = end == start && run.after != none ? run.after : start;
    const std::size_t to = end == start ? std::min(end + 1, names.size()) : end;
    for (std::size_t i = from; i < to; ++i) {
      answers[i] = ShowAnswer{ShowAnswerKind::Unsure, platform::Deb822Stanza()};
    }
  }
  return answers;
}
