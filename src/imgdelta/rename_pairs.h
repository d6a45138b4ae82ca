#pragma once

#include <string>
#include <vector>

#include "imgdelta/pkg_diff.h"
#include "imgdelta/pkg_info.h"

// A package deleted from an image that came back under another name.
struct RenamePair {
  std::string oldName;
  std::string oldVersion;
  std::string newName;
  std::string newVersion;
  std::string source;  // the new package's source, "old -> new" when the two differ
  std::string link;    // how the names are tied: the relation fields naming the old name ("Provides/Replaces"),
                       // kSuffixLink or kSonameLink
  std::string change;  // "Upgrade", "Downgrade" or empty, as for any version change
};

// Link texts of pairs tied only by their source package and their names.
inline constexpr const char* kSuffixLink = "同源+改名后缀";
inline constexpr const char* kSonameLink = "同源+soname变更";

// Pairs the deleted with the added packages of one image pair that are the same
// package renamed, by the kit's rename rule (platform/rename_rule.h); each
// package is in at most one pair. Sorted by old name.
std::vector<RenamePair> findRenamePairs(const ChangeMap& changes, const PkgMap& oldMap, const PkgMap& newMap);
