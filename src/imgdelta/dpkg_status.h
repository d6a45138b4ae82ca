#pragma once

#include <string>
#include <vector>

#include "imgdelta/pkg_info.h"
#include "platform/deb822.h"

// Returns the value's first word of a control-file field line, the second of the
// words split at single blanks: "Source: glibc (2.36)" gives "glibc"; empty when none.
std::string fieldWord(const std::string& line);

// Reads the Provides, Replaces and Breaks fields of the record whose lines start
// at lines[first] and end at the first empty line, continuation lines included.
PkgRelations relationFields(const std::vector<std::string>& lines, std::size_t first);

// Returns the Provides, Replaces and Breaks fields of a record, folded lines
// joined with a blank; empty for a field the record lacks.
PkgRelations relationsOf(const platform::Deb822Stanza& stanza);

// Adds the installed packages of a dpkg status file's content to the map:
// records whose status is "install ok installed" or "hold ok installed", with
// version, source (the package name when absent), installed size and relations.
void addStatusEntries(const std::string& content, PkgMap& map);
