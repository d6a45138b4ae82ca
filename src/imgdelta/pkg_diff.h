#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "imgdelta/pkg_info.h"

// One change of a package: for "Add" and "Delete" its version, source and size
// ("-" before the old size for "Delete"); for "Upgrade" and "Downgrade"
// "old -> new", the new source and the size change.
using ChangeEntry = std::array<std::string, 3>;

// Change kind ("Add", "Upgrade", "Downgrade", "Delete") to package name to change.
using ChangeMap = std::map<std::string, std::map<std::string, ChangeEntry>>;

// Returns the change kinds in the order in which they are written out.
const std::vector<std::string>& changeKinds();

// Returns new minus old when both sizes are whole decimal numbers, otherwise
// the text "new - old".
std::string sizeChange(const std::string& oldSize, const std::string& newSize);

// Returns "Upgrade" when newVersion is newer than oldVersion, "Downgrade" when
// it is older, and empty text when they compare equal.
std::string versionChangeKind(const std::string& oldVersion, const std::string& newVersion);

// Classifies every package added, removed, upgraded or downgraded between two
// package maps; the map always holds the four kinds.
ChangeMap isoPkgDiff(const PkgMap& oldMap, const PkgMap& newMap);
