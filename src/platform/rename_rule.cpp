#include "platform/rename_rule.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace platform {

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
  RenameMatch match;
  int strength = 0;
};

bool sameSource(const RenameCandidate& oldPackage, const RenameCandidate& newPackage) {
  return !oldPackage.source.empty() && oldPackage.source == newPackage.source;
}

using CandidateIndex = std::map<std::string, const RenameCandidate*>;

// The removed packages that the new package's relation fields name, each with
// those fields joined with "/" (in the order Provides, Replaces, Breaks).
std::map<std::string, std::string> namedRemoved(const RenameCandidate& newPackage, const CandidateIndex& removed,
                                                const VersionNewer& isNewer) {
  std::map<std::string, std::string> links;
  const std::array<std::pair<const char*, const std::vector<Relation>*>, 3> fields = {
      {{"Provides", &newPackage.provides}, {"Replaces", &newPackage.replaces}, {"Breaks", &newPackage.breaks}}};
  for (const auto& [field, relations] : fields) {
    // A Provides version is the virtual package's own, not a condition on the old package.
    const bool isProvides = relations == &newPackage.provides;
    std::set<std::string> named;
    for (const auto& relation : *relations) {
      const auto oldPackage = removed.find(relation.name);
      if (oldPackage != removed.end() && named.count(relation.name) == 0 &&
          (isProvides || relationHolds(relation, oldPackage->second->version, isNewer))) {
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
// and removal, while an unpaired package still shows as both.
std::vector<Edge> mutualBest(const std::vector<Edge>& edges) {
  std::map<std::string, std::vector<const Edge*>> byOld;
  std::map<std::string, std::vector<const Edge*>> byNew;
  for (const auto& edge : edges) {
    byOld[edge.match.oldName].push_back(&edge);
    byNew[edge.match.newName].push_back(&edge);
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
    if (isSingleBest(byOld[edge.match.oldName], edge) && isSingleBest(byNew[edge.match.newName], edge)) {
      kept.push_back(edge);
    }
  }
  return kept;
}

}  // namespace

bool isLibraryPackageName(std::string_view name) {
  if (!name.starts_with("lib") && name.find("-lib") == std::string_view::npos) {
    return false;
  }
  for (std::string_view suffix : kRenameSuffixes) {
    if (name.size() > suffix.size() + 1 && name.ends_with(suffix) && isDigit(name[name.size() - suffix.size() - 1])) {
      return true;
    }
  }
  return !name.empty() && isDigit(name.back());
}

bool hasRenameSuffix(const std::string& oldName, const std::string& newName) {
  auto parts = splitSoname(oldName);
  if (!parts) {
    return false;
  }
  auto head = static_cast<std::string_view>(oldName).substr(0, parts->stem.size() + parts->number.size());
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

std::vector<RenameMatch> pairRenamedPackages(const std::vector<RenameCandidate>& removed,
                                             const std::vector<RenameCandidate>& added, const VersionNewer& isNewer) {
  CandidateIndex removedByName;
  for (const auto& candidate : removed) {
    removedByName.emplace(candidate.name, &candidate);
  }

  // The relation fields of the new package say what it takes over.
  std::vector<Edge> related;
  std::set<std::string> inRelations;
  for (const auto& newPackage : added) {
    for (const auto& [oldName, fields] : namedRemoved(newPackage, removedByName, isNewer)) {
      const bool extends = sameSource(*removedByName.at(oldName), newPackage) && newPackage.name.starts_with(oldName);
      related.push_back({{oldName, newPackage.name, RenameLink::Relations, fields}, extends ? 1 : 0});
      inRelations.insert(oldName);
      inRelations.insert(newPackage.name);
    }
  }
  auto kept = mutualBest(related);

  // Names alone tie packages of one source that no relation field speaks of.
  std::map<std::string, std::vector<std::string>> addedBySource;
  for (const auto& newPackage : added) {
    if (inRelations.count(newPackage.name) == 0) {
      addedBySource[newPackage.source].push_back(newPackage.name);
    }
  }
  std::vector<Edge> named;
  for (const auto& [oldName, oldPackage] : removedByName) {
    auto candidates = addedBySource.find(oldPackage->source);
    if (oldPackage->source.empty() || inRelations.count(oldName) != 0 || candidates == addedBySource.end()) {
      continue;
    }
    for (const auto& newName : candidates->second) {
      if (hasRenameSuffix(oldName, newName)) {
        named.push_back({{oldName, newName, RenameLink::SameSourceSuffix, ""}, 0});
      } else if (hasSonameChange(oldName, newName)) {
        named.push_back({{oldName, newName, RenameLink::SameSourceSoname, ""}, 0});
      }
    }
  }
  auto byName = mutualBest(named);
  kept.insert(kept.end(), byName.begin(), byName.end());

  std::vector<RenameMatch> matches;
  matches.reserve(kept.size());
  for (auto& edge : kept) {
    matches.push_back(std::move(edge.match));
  }
  std::sort(matches.begin(), matches.end(),
            [](const RenameMatch& a, const RenameMatch& b) { return a.oldName < b.oldName; });
  return matches;
}

}  // namespace platform
