#include "imgdelta/changelog_report.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "imgdelta/deb_changelog.h"
#include "imgdelta/deb_fetch.h"
#include "platform/progress.h"

namespace {

// Tool rounds at most: the packages of every row, the packages their
// documentation links to, and another binary of a source whose first had no changelog.
constexpr int kMaxRounds = 3;

// One row being worked out, with the binaries that may hold its changelog.
struct RowWork {
  ChangelogRow row;
  std::vector<std::string> candidates;  // best first
  std::size_t nextCandidate = 0;
  std::optional<DebKey> wanted;  // the package to read in this round
  std::set<std::string> visited;
  bool done = false;
};

std::string versionIn(const PkgMap& map, const std::string& name) {
  const auto found = map.find(name);
  return found == map.end() ? std::string() : found->second.version;
}

std::string sourceOf(const PkgMap& map, const std::string& name) {
  const auto found = map.find(name);
  return found == map.end() || found->second.source.empty() ? name : found->second.source;
}

// The binary named after the source holds its documentation most often; -dev,
// -doc and -dbg packages most often link theirs to another.
std::vector<std::string> candidatesOf(const std::string& source, std::set<std::string> binaries) {
  std::vector<std::string> first;
  std::vector<std::string> last;
  for (const std::string& name : binaries) {
    if (name == source) {
      first.insert(first.begin(), name);
    } else if (name.ends_with("-dev") || name.ends_with("-doc") || name.ends_with("-dbg")) {
      last.push_back(name);
    } else {
      first.push_back(name);
    }
  }
  first.insert(first.end(), last.begin(), last.end());
  return first;
}

void fail(RowWork& work, std::string why) {
  work.row.problem = std::move(why);
  work.done = true;
}

// Reads the fetched package of a row: its entries, a link to follow in the
// next round, or the next candidate.
void readRow(RowWork& work, const platform::Result<std::string>& deb, const PkgMap& newMap,
             const std::string& scratchDir) {
  const DebKey key = *work.wanted;
  work.wanted.reset();
  if (!deb) {
    fail(work, "无 .deb：" + deb.error().message);
    return;
  }
  auto changelog = readDebChangelog(*deb, key.first, scratchDir);
  if (!changelog) {
    // Another binary of the source may still carry it.
    work.row.problem = "无变更日志：" + changelog.error().message;
    return;
  }
  if (!changelog->linkedPackage.empty()) {
    const std::string& linked = changelog->linkedPackage;
    if (!work.visited.insert(linked).second) {
      fail(work, "无变更日志：/usr/share/doc/" + key.first + " 的链接成环");
      return;
    }
    const std::string version = versionIn(newMap, linked);
    work.wanted = DebKey{linked, version.empty() ? key.second : version};
    return;
  }
  const std::vector<std::string_view> texts(changelog->texts.begin(), changelog->texts.end());
  const ChangelogSlice slice = entriesNewerThan(texts, work.row.oldVersion, work.row.newVersion);
  if (!slice.anyEntry) {
    fail(work, "无变更日志：" + key.first + " " + key.second + " 的变更日志中没有条目");
    return;
  }
  if (slice.entries.empty()) {
    // An upgrade whose changelog holds nothing newer than the old version
    // (the package took another source's history, or an epoch the entries
    // lack): counting zero entries would hide that the bound is not in it.
    fail(work, "变更日志中没有比旧版本 " + work.row.oldVersion + " 新的条目");
    return;
  }
  work.row.digest = digestEntries(slice.entries);
  work.row.problem = slice.reachedOld ? "" : "变更日志中未找到旧版本 " + work.row.oldVersion;
  work.done = true;
}

}  // namespace

std::string changelogCacheDir(const std::string& xlsxName) {
  const std::size_t slash = xlsxName.rfind('/');
  return slash == std::string::npos ? ".imgdelta-cache" : xlsxName.substr(0, slash + 1) + ".imgdelta-cache";
}

std::vector<ChangelogRow> gatherChangelogs(const ChangeMap& changes, const std::vector<RenamePair>& renames,
                                           const PkgMap& oldMap, const PkgMap& newMap, const IsoImage& newImage,
                                           const Settings& settings) {
  // Source and version pair to the binaries that changed that way, and those
  // that may carry the changelog (a renamed package's old name is not in the new image).
  std::map<std::tuple<std::string, std::string, std::string>, std::pair<std::set<std::string>, std::set<std::string>>>
      groups;
  for (const char* kind : {"Upgrade", "Downgrade"}) {
    for (const auto& [name, entry] : changes.at(kind)) {
      auto& group = groups[{sourceOf(newMap, name), versionIn(oldMap, name), versionIn(newMap, name)}];
      group.first.insert(name);
      group.second.insert(name);
    }
  }
  for (const RenamePair& pair : renames) {
    auto& group = groups[{sourceOf(newMap, pair.newName), pair.oldVersion, pair.newVersion}];
    group.first.insert({pair.oldName, pair.newName});
    group.second.insert(pair.newName);
  }
  std::vector<RowWork> works;
  for (const auto& [key, binaries] : groups) {
    RowWork work;
    work.row = {std::get<0>(key), std::get<1>(key),
                std::get<2>(key), std::vector<std::string>(binaries.first.begin(), binaries.first.end()),
                std::nullopt,     ""};
    work.candidates = candidatesOf(work.row.source, binaries.second);
    works.push_back(std::move(work));
  }
  const DebSources sources{changelogCacheDir(settings.xlsxName), settings.aptTool, newImage.path, newImage.arch};
  const platform::ProgressLines progress(settings.progress);
  for (int round = 0; round < kMaxRounds; ++round) {
    std::vector<DebKey> wanted;
    for (RowWork& work : works) {
      if (work.done) {
        continue;
      }
      if (!work.wanted && work.nextCandidate < work.candidates.size()) {
        const std::string& name = work.candidates[work.nextCandidate++];
        work.wanted = DebKey{name, versionIn(newMap, name)};
        work.visited.insert(name);
      }
      if (work.wanted) {
        wanted.push_back(*work.wanted);
      } else {
        work.done = true;
      }
    }
    if (wanted.empty()) {
      break;
    }
    const auto debs = fetchDebs(sources, wanted, progress);
    for (RowWork& work : works) {
      if (!work.done && work.wanted) {
        readRow(work, debs.at(*work.wanted), newMap, sources.cacheDir);
      }
    }
  }
  std::vector<ChangelogRow> rows;
  for (RowWork& work : works) {
    if (!work.row.digest && work.row.problem.empty()) {
      work.row.problem = "无变更日志：未能在 " + std::to_string(kMaxRounds) + " 轮内找到";
    }
    rows.push_back(std::move(work.row));
  }
  return rows;
}

std::map<std::string, std::string> cveRemarks(const std::vector<ChangelogRow>& rows) {
  std::map<std::string, std::string> remarks;
  for (const ChangelogRow& row : rows) {
    if (row.digest && !row.digest->cves.empty()) {
      for (const std::string& name : row.packages) {
        remarks[name] = "CVE:" + std::to_string(row.digest->cves.size()) + "个";
      }
    }
  }
  return remarks;
}

std::string changelogLine(const ChangelogRow& row) {
  std::string line = "Changelog " + row.source + " " + row.oldVersion + " -> " + row.newVersion + " ";
  if (!row.digest) {
    return line + "- - " + row.problem;
  }
  line += std::to_string(row.digest->entryCount) + " " + std::to_string(row.digest->cves.size());
  return row.problem.empty() ? line : line + " " + row.problem;
}
