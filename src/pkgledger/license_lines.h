#pragma once

#include <string>
#include <string_view>
#include <vector>

// Removes the characters " ' . [ ] , from both ends of a licence name; blanks
// and everything else stay.
std::string_view trimLicenseName(std::string_view name);

// Returns the start of text up to the first character that no file name under
// /usr/share/common-licenses holds (anything but ASCII letters, digits, '.',
// '-', '+' and '_').
std::string_view commonLicenseName(std::string_view text);

// Appends the licence names that one line of a copyright file gives: the rest
// of a line that starts with "License: ", and the last path element of every
// blank-separated piece that mentions /usr/share/common-licenses/, cut by
// commonLicenseName. Both rules apply independently; names are trimmed and
// empty ones kept.
void appendLicenseNames(std::string_view line, std::vector<std::string>& names);

// Returns the licence names of a whole copyright file, line by line.
std::vector<std::string> licenseNamesOf(std::string_view content);
