#pragma once

#include <string>
#include <string_view>
#include <vector>

// Removes the characters " ' . [ ] , from both ends of a licence name; blanks
// and everything else stay.
std::string_view trimLicenseName(std::string_view name);

// Appends the licence names that one line of a copyright file gives: the rest
// of a line that starts with "License: ", and the last path element of every
// blank-separated piece that mentions /usr/share/common-licenses/. Both rules
// apply independently; empty names are kept.
void appendLicenseNames(std::string_view line, std::vector<std::string>& names);

// Returns the licence names of a whole copyright file, line by line.
std::vector<std::string> licenseNamesOf(std::string_view content);
