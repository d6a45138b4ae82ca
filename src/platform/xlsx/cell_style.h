#pragma once

#include <string>

namespace platform::xlsx {

// The horizontal alignment of a cell's text; General leaves it to the value's type.
enum class HorizontalAlignment { General, Left, Center, Right };

// A cell style: a solid pattern fill of an RGB colour ("FF7F24", empty for no fill)
// and a horizontal alignment.
struct CellStyle {
  std::string fillRgb;
  HorizontalAlignment alignment = HorizontalAlignment::General;
};

}  // namespace platform::xlsx
