#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pkgledger/source_info.h"

// Tells whether a YAML reader would take text, written plain, for something
// other than a string (empty, a number or version, a date, true/yes/null, ...)
// or whether it starts with anything but a letter.
bool yamlNeedsQuotes(std::string_view text);

// Tells whether text (UTF-8) holds a character that a YAML reader refuses in
// its input, or takes for a line break, unless it is escaped: DEL, the C1
// controls (U+0085 among them), U+2028 and U+2029.
bool yamlNeedsEscapes(std::string_view text);

// Encodes the records as one YAML block sequence of mappings, indentation 4:
// keys Name, Version, Binary, Homepage, Maintainer, Build-depends,
// Build-Depends-Indep, Depends, DependsSource, Licenses; lists as block
// sequences, [] when empty. Ends with a line feed. A YAML reader gets every
// text back as it is, except that bytes which are not UTF-8 and the
// noncharacters (U+FFFE and its kind, which the emitter cannot escape) read
// as U+FFFD.
std::string encodeYaml(const std::vector<sourceInfo>& records);
