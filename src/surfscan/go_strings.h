#pragma once

#include <string>
#include <string_view>
#include <vector>

// Returns text without white space (ASCII and Unicode spaces) at either end.
std::string trimSpace(std::string_view text);

// Splits text at runs of white space (ASCII and Unicode spaces); white space at
// either end makes no empty word.
std::vector<std::string> splitFields(std::string_view text);

// Formats a list as "[a b]": the items separated by single blanks in brackets.
std::string formatList(const std::vector<std::string>& items);

// Formats a list as "[\"a\" \"b\"]": each item double-quoted with backslash
// escapes for quotes, backslashes and non-printable characters.
std::string formatQuotedList(const std::vector<std::string>& items);
