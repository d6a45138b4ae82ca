#pragma once

#include <string>

namespace platform::xlsx {

// The horizontal alignment of a cell's text; General leaves it to the value's type.
enum class HorizontalAlignment { General, Left, Center, Right };

// The vertical alignment of a cell's text; Bottom is what a cell without one shows.
enum class VerticalAlignment { Bottom, Center, Top };

// A cell style: a solid pattern fill of an RGB colour ("FF7F24", empty for no fill),
// the text's alignment, and whether the text wraps within the cell's width (line
// ends in the text then start new lines).
struct CellStyle {
  std::string fillRgb;
  HorizontalAlignment alignment = HorizontalAlignment::General;
  VerticalAlignment vertical = VerticalAlignment::Bottom;
  bool wrapText = false;
};

}  // namespace platform::xlsx
