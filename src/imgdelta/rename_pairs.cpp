#include "imgdelta/rename_pairs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "platform/debian_syntax.h"
#include "platform/text.h"
#include "platform/version_compare.h"

namespace {

// Suffixes Debian has given library packages in ABI transitions: 64-bit time_t,
// the C++ ABI changes of GCC 3.2, 4 and 5, long double, gfortran, and a plain
// "a" for a library rebuilt with an incompatible ABI.
constexpr std::array<std::string_view, 8> kRenameSuffixes = {"t64", "v5", "c2", "c2a", "c102", "ldbl", "gf", "a"};

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool isRenameSuffix(std::string_view text) {
  return std::find(kRenameSuffixes.begin(), kRenameSuffixes.end(), text) != kRenameSuffixes.end();
}

// A name cut around its trailing number: stem, number (digits and dots, starting
// and ending with a digit) and a digit-free "-..." tail such as "-gnutls".
struct SonameParts {
  std::string_view stem;
  std::string_view number;
  std::string_view tail;
};

std::optional<SonameParts> splitSoname(std::string_view name) {
  auto lastDigit = name.find_last_of("0123456789");
  if (lastDigit == std::string_view::npos) {
    return std::nullopt;
  }
  auto end = std::min(name.find('-', lastDigit), name.size());
  if (end != lastDigit + 1) {
    return std::nullopt;
  }
  auto start = end;
  while (start > 0 && (isDigit(name[start - 1]) || name[start - 1] == '.')) {
    --start;
  }
  while (!isDigit(name[start])) {
    ++start;
  }
  if (start == 0) {
    return std::nullopt;
  }
  return SonameParts{name.substr(0, start), name.substr(start, end - start), name.substr(end)};
}

// The part of name between prefix and suffix; nullopt when name lacks either.
std::optional<std::string_view> between(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return std::nullopt;
  }
  return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

// A candidate pair with its strength: among the pairs that relation fields tie,
// a new name from the same source that extends the old one (1) beats the others (0).
struct Edge {
  std::string oldName;
  std::string newName;
  std::string link;
  int strength = 0;
};

bool sameSource(const PkgInfo& oldInfo, const PkgInfo& newInfo) {
  return !oldInfo.source.empty() && oldInfo.source == newInfo.source;
}

// The deleted packages that the new package's relation fields name, each with
// those fields joined with "/" (in the order Provides, Replaces, Breaks).
std::map<std::string, std::string> namedDeleted(const PkgRelations& relations, const std::set<std::string>& deleted,
                                                const PkgMap& oldMap) {
  std::map<std::string, std::string> links;
  const std::array<std::pair<const char*, const std::string*>, 3> fields = {
      {{"Provides", &relations.provides}, {"Replaces", &relations.replaces}, {"Breaks", &relations.breaks}}};
  for (const auto& [field, text] : fields) {
    // A Provides version is the virtual package's own, not a condition on the old package.
    const bool isProvides = text == &relations.provides;
    std::set<std::string> named;
    for (const auto& relation : parseRelations(*text)) {
      if (deleted.count(relation.name) != 0 && named.count(relation.name) == 0 &&
          (isProvides || relationHolds(relation, oldMap.at(relation.name).version))) {
        named.insert(relation.name);
        auto& link = links[relation.name];
        link += (link.empty() ? "" : "/") + std::string(field);
      }
    }
  }
  return links;
}

// Keeps the edges whose two ends each have this edge as their single strongest
// one. An old name with two equally strong new candidates (or the reverse) stays
// unpaired: picking one would be a guess, and a wrong pair hides a real addition
// and removal from reviewers, while an unpaired package still shows as both.
std::vector<Edge> mutualBest(const std::vector<Edge>& edges) {
  std::map<std::string, std::vector<const Edge*>> byOld, byNew;
  for (const auto& edge : edges) {
    byOld[edge.oldName].push_back(&edge);
    byNew[edge.newName].push_back(&edge);
  }
  auto isSingleBest = [](const std::vector<const Edge*>& candidates, const Edge& edge) {
    for (const Edge* other : candidates) {
      if (other != &edge && other->strength >= edge.strength) {
        return false;
      }
    }
    return true;
  };
  std::vector<Edge> kept;
  for (const auto& edge : edges) {
    if (isSingleBest(byOld[edge.oldName], edge) && isSingleBest(byNew[edge.newName], edge)) {
      kept.push_back(edge);
    }
  }
  return kept;
}

bool isApplication(const std::string& name) { return name.ends_with(":QZPkg"); }

}  // namespace

std::vector<Relation> parseRelations(std::string_view field) {
  std::vector<Relation> relations;
  for (const auto& entry : platform::splitAt(field, ',')) {
    for (const auto& alternative : platform::splitAt(entry, '|')) {
      auto text = platform::trimBlanks(alternative);
      Relation relation;
      auto open = text.find('(');
      relation.name = platform::trimBlanks(text.substr(0, open));
      // Build-profile and architecture restrictions never occur in binary
      // relations; whatever follows the name is its version part or nothing.
      relation.name = relation.name.substr(0, relation.name.find_first_of(" \t:["));
      if (open != std::string::npos) {
        auto close = text.find(')', open);
        auto inside =
            platform::trimBlanks(text.substr(open + 1, close == std::string::npos ? close : close - open - 1));
        auto versionStart = inside.find_first_not_of("<>=");
        relation.op = platform::trimBlanks(inside.substr(0, versionStart));
        relation.version = versionStart == std::string::npos ? "" : platform::trimBlanks(inside.substr(versionStart));
      }
      if (platform::isDebianPackageName(relation.name)) {
        relations.push_back(std::move(relation));
      }
    }
  }
  return relations;
}

bool relationHolds(const Relation& relation, const std::string& version) {
  const auto& op = relation.op;
  const auto& other = relation.version;
  if (op.empty()) {
    return true;
  }
  if (op == "<<" || op == "<") {
    return platform::ver_is_gt(other, version);
  }
  if (op == "<=") {
    return !platform::ver_is_gt(version, other);
  }
  if (op == "=") {
    return !platform::ver_is_gt(version, other) && !platform::ver_is_gt(other, version);
  }
  if (op == ">=") {
    return !platform::ver_is_gt(other, version);
  }
  if (op == ">>" || op == ">") {
    return platform::ver_is_gt(version, other);
  }
  return false;
}

bool hasRenameSuffix(const std::string& oldName, const std::string& newName) {
  auto parts = splitSoname(oldName);
  if (!parts) {
    return false;
  }
  auto head = oldName.substr(0, parts->stem.size() + parts->number.size());
  auto middle = between(newName, head, parts->tail);
  return middle && isRenameSuffix(*middle);
}

bool hasSonameChange(const std::string& oldName, const std::string& newName) {
  auto parts = splitSoname(oldName);
  // Only a trailing number is a soname: gcc-12-base and gcc-14-base are two packages.
  if (!parts || !parts->tail.empty()) {
    return false;
  }
  auto middle = between(newName, parts->stem, parts->tail);
  if (!middle || middle->empty() || !isDigit(middle->front())) {
    return false;
  }
  auto numberEnd = middle->find_first_not_of("0123456789.");
  auto number = middle->substr(0, numberEnd);
  while (!number.empty() && number.back() == '.') {
    number.remove_suffix(1);
  }
  auto rest = middle->substr(number.size());
  return number != parts->number && (rest.empty() || isRenameSuffix(rest));
}

std::vector<RenamePair> findRenamePairs(const ChangeMap& changes, const PkgMap& oldMap, const PkgMap& newMap) {
  std::set<std::string> deleted;
  std::vector<std::string> added;
  for (const auto& [kind, names] : changes) {
    for (const auto& [name, entry] : names) {
      if (isApplication(name) || (kind == "Delete" && !oldMap.count(name)) || (kind == "Add" && !newMap.count(name))) {
        continue;
      }
      if (kind == "Delete") {
        deleted.insert(name);
      } else if (kind == "Add") {
        added.push_back(name);
      }
    }
  }

  // The relation fields of the new package say what it takes over.
  std::vector<Edge> related;
  std::set<std::string> inRelations;
  for (const auto& newName : added) {
    const auto& newInfo = newMap.at(newName);
    for (const auto& [oldName, link] : namedDeleted(newInfo.relations, deleted, oldMap)) {
      bool extends = sameSource(oldMap.at(oldName), newInfo) && newName.starts_with(oldName);
      related.push_back({oldName, newName, link, extends ? 1 : 0});
      inRelations.insert(oldName);
      inRelations.insert(newName);
    }
  }
  auto kept = mutualBest(related);

  // Names alone tie packages of one source that no relation field speaks of.
  std::map<std::string, std::vector<std::string>> addedBySource;
  for (const auto& newName : added) {
    if (inRelations.count(newName) == 0) {
      addedBySource[newMap.at(newName).source].push_back(newName);
    }
  }
  std::vector<Edge> named;
  for (const auto& oldName : deleted) {
    const auto& oldInfo = oldMap.at(oldName);
    auto candidates = addedBySource.find(oldInfo.source);
    if (oldInfo.source.empty() || inRelations.count(oldName) != 0 || candidates == addedBySource.end()) {
      continue;
    }
    for (const auto& newName : candidates->second) {
      if (hasRenameSuffix(oldName, newName)) {
        named.push_back({oldName, newName, kSuffixLink, 0});
      } else if (hasSonameChange(oldName, newName)) {
        named.push_back({oldName, newName, kSonameLink, 0});
      }
    }
  }
  auto byName = mutualBest(named);
  kept.insert(kept.end(), byName.begin(), byName.end());

  std::vector<RenamePair> pairs;
  for (const auto& edge : kept) {
    const auto& oldInfo = oldMap.at(edge.oldName);
    const auto& newInfo = newMap.at(edge.newName);
    auto source = oldInfo.source == newInfo.source || oldInfo.source.empty() ? newInfo.source
                                                                             : oldInfo.source + " -> " + newInfo.source;
    pairs.push_back({edge.oldName, oldInfo.version, edge.newName, newInfo.version, source, edge.link,
                     versionChangeKind(oldInfo.version, newInfo.version)});
  }
  std::sort(pairs.begin(), pairs.end(), [](const RenamePair& a, const RenamePair& b) { return a.oldName < b.oldName; });
  return pairs;
}
