#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "imgdelta/pkg_diff.h"
#include "imgdelta/pkg_info.h"

// One entry of a relation field: a package name with its optional version
// relation ("<<", "<=", "=", ">=", ">>"); an architecture qualifier is dropped.
struct Relation {
  std::string name;
  std::string op;       // empty when the entry has no version
  std::string version;  // empty when the entry has no version
};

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

// Parses a relation field ("a (>= 1), b:any | c (<< 2)"): every alternative of
// every entry, in order; entries whose name is not a valid package name are left out.
std::vector<Relation> parseRelations(std::string_view field);

// Tells whether a package of the given version is one the relation names.
bool relationHolds(const Relation& relation, const std::string& version);

// Tells whether newName is oldName with a rename suffix (t64, v5, c2, ...) put
// right after its trailing number: libssl3 -> libssl3t64, libcurl3-gnutls -> libcurl3t64-gnutls.
bool hasRenameSuffix(const std::string& oldName, const std::string& newName);

// Tells whether newName is oldName with the number that ends it changed (a soname
// bump), possibly with a rename suffix after the new number: libicu72 -> libicu76.
bool hasSonameChange(const std::string& oldName, const std::string& newName);

// Pairs the deleted with the added packages of one image pair that are the same
// package renamed; each package is in at most one pair. Sorted by old name.
std::vector<RenamePair> findRenamePairs(const ChangeMap& changes, const PkgMap& oldMap, const PkgMap& newMap);
