#pragma once

#include <string>
#include <string_view>

// Returns text without white space (ASCII and Unicode spaces) at either end.
std::string trimSpace(std::string_view text);
