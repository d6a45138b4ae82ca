#pragma once

#include <string>

#include "imgdelta/pkg_info.h"

// Adds the installed packages of a dpkg status file's content to the map:
// records whose status is "install ok installed" or "hold ok installed", with
// version, source (the package name when absent) and installed size.
void addStatusEntries(const std::string& content, PkgMap& map);
