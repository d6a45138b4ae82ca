#pragma once

#include <string>

#include "imgdelta/pkg_info.h"

// Adds the entries of a package list (name and version word pairs; a ":arch"
// qualifier is dropped from the name) to the map, with source and size looked
// up through the package tool of the current settings for the given architecture.
void addPackageListEntries(const std::string& text, const std::string& arch, PkgMap& map);
