#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>
#include <tuple>

#include "platform/result.h"
#include "platform/xlsx/cell_style.h"

namespace platform::xlsx {

// The styles part: fills and cell formats (xf) that cells refer to by index.
class StyleSheet {
public:
  // Parses a styles part; the error names the part.
  [[nodiscard]] static Result<StyleSheet> parse(const std::string& content, const std::string& partName);
  // Returns the minimal stylesheet of a new workbook: one font, the two required
  // fills, one border and the default cell format 0.
  static StyleSheet empty();

  // Returns the index of a cell format with the style's fill and alignment: one the
  // part holds already (written by an earlier save or another program), else a new
  // one. -1 when the colour is not six (RGB) or eight (ARGB) hexadecimal digits.
  int addStyle(const CellStyle& style);
  // Returns the number of cell formats, the bound of a valid style index.
  int cellFormatCount() const;
  // Serialises the part.
  std::string serialize() const;
  // Tells whether the part was changed since it was read.
  bool dirty() const { return m_dirty; }

private:
  void ensureDefaults();
  int findCellFormat(const std::string& argb, const CellStyle& style) const;
  int appendCellFormat(const std::string& argb, const CellStyle& style);
  pugi::xml_document m_document;
  std::map<std::tuple<std::string, int, int, bool>, int> m_created;
  bool m_dirty = false;
};

}  // namespace platform::xlsx
