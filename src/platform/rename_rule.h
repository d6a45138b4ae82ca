#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/package_relations.h"

namespace platform {

// Holds a package of one side of a comparison (an image, a release) as the
// rename rule reads it.
struct RenameCandidate {
  std::string name;
  std::string version;
  std::string source;  // empty when unknown
  // The new package's relation fields that can name an earlier name of it;
  // never read on the old side.
  std::vector<Relation> provides;
  std::vector<Relation> replaces;
  std::vector<Relation> breaks;
};

// How the two names of a renamed package are tied.
enum class RenameLink {
  Relations,         // the new package's Provides, Replaces or Breaks name the old one
  SameSourceSuffix,  // same source, a rename suffix after the trailing number (libssl3 -> libssl3t64)
  SameSourceSoname,  // same source, the trailing number changed (libicu72 -> libicu76)
};

// Holds one renamed package: its old and new name and what ties them.
struct RenameMatch {
  std::string oldName;
  std::string newName;
  RenameLink link = RenameLink::Relations;
  // For RenameLink::Relations, the fields naming the old package joined with
  // "/" in the order Provides, Replaces, Breaks; empty otherwise.
  std::string fields;
};

// Tells whether newName is oldName with a rename suffix (t64, v5, c2, ...) put
// right after its trailing number: libssl3 -> libssl3t64, libcurl3-gnutls -> libcurl3t64-gnutls.
bool hasRenameSuffix(const std::string& oldName, const std::string& newName);

// Tells whether newName is oldName with the number that ends it changed (a soname
// bump), possibly with a rename suffix after the new number: libicu72 -> libicu76.
bool hasSonameChange(const std::string& oldName, const std::string& newName);

// Tells whether name is shaped like a shared library's package: a word that
// starts with "lib" (the name's first, or one after a '-') and a trailing
// number, possibly followed by a rename suffix (libgtk2.0-0, coinor-libbonmin4,
// libssl3t64), as the library packaging policy names them.
bool isLibraryPackageName(std::string_view name);

// Pairs the packages that left (removed) with those that came (added) when
// they are one package renamed; each package is in at most one pair, sorted
// by old name. Relation fields of the new package come first (a Provides
// version is the virtual package's own; Replaces and Breaks versions must
// hold for the old version, by isNewer); packages no relation speaks of then
// pair by the same source and a rename suffix or a soname change. A package
// with two equally strong candidates stays unpaired.
std::vector<RenameMatch> pairRenamedPackages(const std::vector<RenameCandidate>& removed,
                                             const std::vector<RenameCandidate>& added, const VersionNewer& isNewer);

}  // namespace platform
