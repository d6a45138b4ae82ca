#pragma once

#include <string>

#include "imgdelta/pkg_info.h"

// Adds the applications of an application list's first "appId" table to the map,
// keyed by ID followed by ":QZPkg", with the version from the third or second word.
void addAppEntries(const std::string& text, PkgMap& map);
