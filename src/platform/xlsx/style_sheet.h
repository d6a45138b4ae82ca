#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>
#include <utility>

#include "platform/result.h"
#include "platform/xlsx/cell_style.h"

namespace platform::xlsx {

// The styles part: fills and cell formats (xf) that cells refer to by index.
class StyleSheet {
public:
  // Parses a styles part; the error names the part.
  static Result<StyleSheet> parse(const std::string& content, const std::string& partName);
  // Returns the minimal stylesheet of a new workbook: one font, the two required
  // fills, one border and the default cell format 0.
  static StyleSheet empty();

  // Adds a cell format with the style's fill and alignment and returns its index;
  // the same style asked for twice gives the same index. -1 when the colour is not
  // six (RGB) or eight (ARGB) hexadecimal digits.
  int addStyle(const CellStyle& style);
  // Returns the number of cell formats, the bound of a valid style index.
  int cellFormatCount() const;
  // Serialises the part.
  std::string serialize() const;
  // Tells whether the part was changed since it was read.
  bool dirty() const { return m_dirty; }

private:
  void ensureDefaults();
  pugi::xml_document m_document;
  std::map<std::pair<std::string, int>, int> m_created;
  bool m_dirty = false;
};

}  // namespace platform::xlsx
