#pragma once

#include <string>
#include <string_view>
#include <vector>

// One line of a source stanza's Package-List: a binary the source builds,
// "libc6-udeb udeb debian-installer optional arch=amd64,arm64 profile=!noudeb".
struct PackageListEntry {
  std::string name;
  std::string type;                        // "deb", "udeb"
  std::vector<std::string> architectures;  // arch=, split at commas; empty when absent
};

// Reads the value of a Package-List field, one entry per line; lines with
// fewer than two words are skipped.
[[nodiscard]] std::vector<PackageListEntry> parsePackageList(std::string_view value);

// Returns the entry of name, or nullptr.
[[nodiscard]] const PackageListEntry* findPackageListEntry(const std::vector<PackageListEntry>& entries,
                                                           std::string_view name);

// Tells whether apt shows the entry's package on architecture native: a deb
// whose arch= list is absent, holds "all", or matches native (wildcards such
// as linux-any read as dpkg reads them).
[[nodiscard]] bool shownOn(const PackageListEntry& entry, const std::string& native);

// Returns the architecture a package URL gives the entry's package: "all",
// native when the arch= list matches it, else the list's first architecture
// (empty without a list).
[[nodiscard]] std::string packageListArchitecture(const PackageListEntry& entry, const std::string& native);
