#pragma once

#include <string_view>

namespace platform {

// Tells whether text is a Debian package name: a lower-case letter or digit,
// then lower-case letters, digits, '+', '-' and '.'. With allowArchQualifier,
// one ":arch" suffix (lower-case letters, digits and '-') is accepted too.
bool isDebianPackageName(std::string_view text, bool allowArchQualifier = false);

// Tells whether text is a Debian version: an optional numeric epoch and ':',
// then a letter or digit followed by letters, digits, '.', '+', '~', '-' and ':'.
// Nothing else passes: no blanks, no '/', no leading '-'.
bool isDebianVersion(std::string_view text);

}  // namespace platform
