#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits text at runs of white space (blank, tab, line end, ...), dropping empty words.
std::vector<std::string> splitWords(std::string_view text);

// Splits text at every single blank; consecutive blanks give empty words.
std::vector<std::string> splitAtBlanks(std::string_view text);

// Splits text at line feeds; the piece after the last line feed is the last element.
std::vector<std::string> splitLines(std::string_view text);
