#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pkgledger/source_info.h"

// Tells whether a YAML reader would take text, written plain, for something
// other than a string (empty, a number or version, a date, true/yes/null, ...)
// or whether it starts with anything but a letter.
bool yamlNeedsQuotes(std::string_view text);

// Encodes the records as one YAML block sequence of mappings, indentation 4:
// keys Name, Version, Binary, Homepage, Maintainer, Build-depends,
// Build-Depends-Indep, Depends, DependsSource, Licenses; lists as block
// sequences, [] when empty. Ends with a line feed.
std::string encodeYaml(const std::vector<sourceInfo>& records);
