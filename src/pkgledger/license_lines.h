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

// Tells whether a copyright file is machine-readable (DEP-5): its first line
// (blank and comment lines aside) is the Format field (Format-Specification
// in early drafts).
bool isMachineReadable(std::string_view content);

// Returns the licence names of one copyright file. A machine-readable one
// gives the License short name (its first line, trimmed) of its header
// paragraph and of every Files paragraph; a stand-alone License paragraph
// only holds the text of a name used elsewhere, and a common-licenses path in
// it only points at such a text, so neither adds a name. Any other file is
// read line by line (licenseNamesOf).
std::vector<std::string> copyrightFileLicenseNames(std::string_view content);
