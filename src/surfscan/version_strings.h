#pragma once

#include <string>

// Returns the part before the first sep, blanks trimmed; text itself when sep is absent.
std::string splitStrBefore(const std::string& text, const std::string& sep);

// Returns the part between the first and second sep (or the end), blanks
// trimmed; text itself when sep is absent.
std::string secondField(const std::string& text, const std::string& sep);

// Returns the part before the last sep, untrimmed; text itself when sep is absent.
std::string splitStrBeforeAll(const std::string& text, const std::string& sep);

// Removes a Debian epoch: "1:2.30-1" gives "2.30-1".
std::string removeVersionPrefix(const std::string& version);
