/*
 * Parses a source stanza's Package-List field and answers questions about its entries.
 * parsePackageList makes one entry per line and findPackageListEntry looks one up by name. shownOn
 * and packageListArchitecture decide by the entry's arch= list, matching wildcard patterns through
 * apt's architecture filter.
 */
#include "pkgledger/package_list.h"

#include <apt-pkg/cachefilter.h>

#include <algorithm>

#include "platform/text.h"

namespace {

// Each arch= pattern is tested against native with apt's filter. An empty native never matches, so
// it can pass shownOn only through an absent list or "all".
bool matchesArchitecture(const PackageListEntry& entry, const std::string& native) {
  return !native.empty() &&
         std::any_of(entry.architectures.begin(), entry.architectures.end(), [&native](const std::string& pattern) {
           APT::CacheFilter::PackageArchitectureMatchesSpecification matches(pattern);
           return matches(native.c_str());
         });
}

bool isArchitectureAll(const PackageListEntry& entry) {
  return std::find(entry.architectures.begin(), entry.architectures.end(), "all") != entry.architectures.end();
}

}  // namespace

std::vector<PackageListEntry> parsePackageList(std::string_view value) {
  std::vector<PackageListEntry> entries;
  // Words are split at single spaces and the empty ones dropped, so a run of blanks between fields
  // counts as one separator.
  for (const std::string& line : platform::splitAt(value, '\n')) {
    std::vector<std::string> words;
    for (std::string& word : platform::splitAt(line, ' ')) {
      if (!word.empty()) {
        words.push_back(std::move(word));
      }
    }
    if (words.size() < 2) {
      continue;
    }
    PackageListEntry entry{words[0], words[1], {}};
    for (const std::string& word : words) {
      // A later arch= word replaces an earlier one; "arch=amd64,arm64" gives {"amd64", "arm64"}.
      if (word.starts_with("arch=")) {
        entry.architectures = platform::splitAt(static_cast<std::string_view>(word).substr(5), ',');
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

const PackageListEntry* findPackageListEntry(const std::vector<PackageListEntry>& entries, std::string_view name) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [name](const PackageListEntry& entry) { return entry.name == name; });
  // When a name is repeated in the list, its first entry is the one returned.
  return found == entries.end() ? nullptr : &*found;
}

bool shownOn(const PackageListEntry& entry, const std::string& native) {
  return entry.type == "deb" &&
         (entry.architectures.empty() || isArchitectureAll(entry) || matchesArchitecture(entry, native));
}

std::string packageListArchitecture(const PackageListEntry& entry, const std::string& native) {
  if (isArchitectureAll(entry)) {
    return "all";
  }
  if (matchesArchitecture(entry, native)) {
    return native;
  }
  // With neither "all" nor a native match, the first listed architecture is returned:
  // arch=arm64,armhf on amd64 gives arm64.
  return entry.architectures.empty() ? std::string() : entry.architectures.front();
}
