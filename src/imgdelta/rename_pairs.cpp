#include "imgdelta/rename_pairs.h"

#include "platform/rename_rule.h"
#include "platform/version_compare.h"

namespace {

bool isApplication(const std::string& name) { return name.ends_with(":QZPkg"); }

platform::RenameCandidate candidate(const std::string& name, const PkgInfo& info) {
  return {name,
          info.version,
          info.source,
          platform::parseRelations(info.relations.provides),
          platform::parseRelations(info.relations.replaces),
          platform::parseRelations(info.relations.breaks)};
}

std::string linkText(const platform::RenameMatch& match) {
  switch (match.link) {
  case platform::RenameLink::SameSourceSuffix:
    return kSuffixLink;
  case platform::RenameLink::SameSourceSoname:
    return kSonameLink;
  case platform::RenameLink::Relations:
    break;
  }
  return match.fields;
}

}  // namespace

std::vector<RenamePair> findRenamePairs(const ChangeMap& changes, const PkgMap& oldMap, const PkgMap& newMap) {
  std::vector<platform::RenameCandidate> deleted;
  std::vector<platform::RenameCandidate> added;
  for (const auto& [kind, names] : changes) {
    for (const auto& [name, entry] : names) {
      if (isApplication(name)) {
        continue;
      }
      if (kind == "Delete" && oldMap.count(name) != 0) {
        deleted.push_back(candidate(name, oldMap.at(name)));
      } else if (kind == "Add" && newMap.count(name) != 0) {
        added.push_back(candidate(name, newMap.at(name)));
      }
    }
  }

  std::vector<RenamePair> pairs;
  for (const auto& match : platform::pairRenamedPackages(deleted, added, &platform::ver_is_gt)) {
    const auto& oldInfo = oldMap.at(match.oldName);
    const auto& newInfo = newMap.at(match.newName);
    auto source = oldInfo.source == newInfo.source || oldInfo.source.empty() ? newInfo.source
                                                                             : oldInfo.source + " -> " + newInfo.source;
    pairs.push_back({match.oldName, oldInfo.version, match.newName, newInfo.version, source, linkText(match),
                     versionChangeKind(oldInfo.version, newInfo.version)});
  }
  return pairs;
}
