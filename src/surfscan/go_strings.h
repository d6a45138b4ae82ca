#pragma once

#include <string>
#include <string_view>
#include <vector>

// Returns text without white space (ASCII and Unicode spaces) at either end.
std::string trimSpace(std::string_view text);

// Splits text at runs of white space (ASCII and Unicode spaces); white space at
// either end makes no empty word.
std::vector<std::string> splitFields(std::string_view text);
