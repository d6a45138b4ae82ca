#include "surfscan/release_change_list.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "platform/rename_rule.h"

namespace {

// A library by its section, or, in a section such as science or utils, by a
// library package's name: the time_t transition renamed such libraries too.
bool isLibrary(const ReleasePackage& package) {
  return package.section == "libs" || package.section == "libdevel" || package.section == "oldlibs" ||
         platform::isLibraryPackageName(package.name);
}

// Returns what the rename rule reads of a package; the relation fields only
// of the new side, where they can name an earlier name.
platform::RenameCandidate renameCandidate(const ReleasePackage& package, bool newSide) {
  platform::RenameCandidate candidate{package.name, package.version, package.source, {}, {}, {}};
  if (newSide) {
    candidate.provides = platform::parseRelations(package.provides);
    candidate.replaces = platform::parseRelations(package.replaces);
    candidate.breaks = platform::parseRelations(package.breaks);
  }
  return candidate;
}

bool selected(ReleaseSelection selection, const ReleasePackage& oldPackage, const ReleasePackage& newPackage) {
  return selection == ReleaseSelection::All || isLibrary(oldPackage) || isLibrary(newPackage);
}

}  // namespace

std::vector<std::string> releaseChangeList(const ReleaseView& oldView, const ReleaseView& newView,
                                           ReleaseSelection selection) {
  // (old name, line): the name sorts the list, the line breaks no tie since
  // each old name has one line at most.
  std::vector<std::pair<std::string, std::string>> lines;
  std::vector<platform::RenameCandidate> removed;
  for (const auto& [name, oldPackage] : oldView) {
    const auto found = newView.find(name);
    if (found == newView.end()) {
      removed.push_back(renameCandidate(oldPackage, false));
      continue;
    }
    const ReleasePackage& newPackage = found->second;
    if (oldPackage.version != newPackage.version && selected(selection, oldPackage, newPackage)) {
      lines.emplace_back(name, "Upgrade " + name + " " + oldPackage.version + " -> " + newPackage.version);
    }
  }
  std::vector<platform::RenameCandidate> added;
  for (const auto& [name, newPackage] : newView) {
    if (oldView.count(name) == 0) {
      added.push_back(renameCandidate(newPackage, true));
    }
  }
  for (const platform::RenameMatch& match : platform::pairRenamedPackages(removed, added, &aptVersionNewer)) {
    const ReleasePackage& oldPackage = oldView.at(match.oldName);
    const ReleasePackage& newPackage = newView.at(match.newName);
    if (selected(selection, oldPackage, newPackage)) {
      lines.emplace_back(match.oldName, "Upgrade " + match.oldName + " " + oldPackage.version + " -> " + match.newName +
                                            " " + newPackage.version);
    }
  }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (auto& line : lines) {
    texts.push_back(std::move(line.second));
  }
  return texts;
}

Outcome<void> writeReleaseChangeList(const std::string& oldAptConfig, const std::string& newAptConfig,
                                     ReleaseSelection selection) {
  const platform::Result<std::vector<ReleaseView>> views = readReleaseViews({oldAptConfig, newAptConfig});
  if (!views) {
    return tl::unexpected(RunStop{views.error().message, StopChannel::StandardError, 1});
  }
  std::string list;
  for (const std::string& line : releaseChangeList(views->at(0), views->at(1), selection)) {
    list += line + "\n";
  }
  std::cout << list << std::flush;
  if (!std::cout) {
    return tl::unexpected(RunStop{"writing the change list on standard output failed", StopChannel::StandardError, 1});
  }
  return {};
}
