#pragma once

#include <string>

#include "imgdelta/pkg_info.h"

// Returns the value's first word of a control-file field line, the second of the
// words split at single blanks: "Source: glibc (2.36)" gives "glibc"; empty when none.
std::string fieldWord(const std::string& line);

// Adds the installed packages of a dpkg status file's content to the map:
// records whose status is "install ok installed" or "hold ok installed", with
// version, source (the package name when absent) and installed size.
void addStatusEntries(const std::string& content, PkgMap& map);
