#pragma once

#include <string_view>

namespace platform::xlsx {

// Returns how many character widths the widest line of a text takes in a cell:
// East Asian wide and fullwidth characters (CJK) count two, every other character
// one, and each byte that is not part of valid UTF-8 one.
int textWidth(std::string_view text);

}  // namespace platform::xlsx
