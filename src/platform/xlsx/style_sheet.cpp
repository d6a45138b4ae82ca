/*
 * Keeps a workbook's styles part as a DOM and hands out cell format (cellXfs) indexes for simple
 * styles: an optional solid fill colour plus horizontal alignment, vertical alignment and
 * wrapping. addStyle normalises the colour and answers repeated requests from a cache. Otherwise
 * it makes sure the default fonts, fills, borders and formats exist, then reuses a format that
 * shows a cell exactly as asked, or appends one along with its fill. Lists are placed in schema
 * order, their count attributes are recomputed after each change, and m_dirty records any change.
 */
#include "platform/xlsx/style_sheet.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/xlsx/xml_document.h"

namespace platform::xlsx {
namespace {

// CT_Stylesheet's children in schema order.
const std::vector<std::string_view> kStyleSheetOrder = {"numFmts",      "fonts",   "fills",      "borders",
                                                        "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                                        "tableStyles",  "colors",  "extLst"};

// Matches by local name, so prefixed elements count too; non-element nodes do not.
int countElements(const pugi::xml_node& parent, std::string_view local) {
  int count = 0;
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element && localName(child) == local) {
      ++count;
    }
  }
  return count;
}

// The count is recounted from the children rather than incremented, so a wrong count read from a
// file is corrected on any list this touches.
void setCount(pugi::xml_node list, std::string_view itemName) {
  pugi::xml_attribute count = list.attribute("count");
  if (!count) {
    count = list.append_attribute("count");
  }
  count.set_value(countElements(list, itemName));
}

// The new element takes the parent's prefix.
pugi::xml_node appendElement(pugi::xml_node parent, std::string_view local) {
  return parent.append_child(qualifiedName(parent, local).c_str());
}

const char* alignmentName(HorizontalAlignment alignment) {
  switch (alignment) {
  case HorizontalAlignment::Left:
    return "left";
  case HorizontalAlignment::Center:
    return "center";
  case HorizontalAlignment::Right:
    return "right";
  case HorizontalAlignment::General:
    break;
  }
  // General, and any value outside the cases, gives the default "general".
  return "general";
}

const char* verticalName(VerticalAlignment alignment) {
  switch (alignment) {
  case VerticalAlignment::Center:
    return "center";
  case VerticalAlignment::Top:
    return "top";
  case VerticalAlignment::Bottom:
    break;
  }
  return "bottom";
}

// Values such as "2" are neither true here nor false in isFalseOrZero.
bool isTrue(const pugi::xml_attribute& attribute) {
  return std::strcmp(attribute.value(), "1") == 0 || std::strcmp(attribute.value(), "true") == 0;
}

bool isFalseOrZero(const pugi::xml_attribute& attribute) {
  return std::strcmp(attribute.value(), "0") == 0 || std::strcmp(attribute.value(), "false") == 0;
}

// Returns the index-th element child of a list, or an empty node.
pugi::xml_node nthElement(const pugi::xml_node& parent, std::string_view local, int index) {
  for (pugi::xml_node child : parent.children()) {
    // index counts down only on matching elements. A negative index, such as the -1 that
    // formatMatches uses for an unreadable fillId, never reaches 0 and yields an empty node.
    if (child.type() == pugi::node_element && localName(child) == local && index-- == 0) {
      return child;
    }
  }
  return {};
}

// Tells whether a fill is a plain solid fill of the ARGB colour (the background
// colour does not show in a solid fill, so it does not count).
bool isSolidFill(const pugi::xml_node& fill, const std::string& argb) {
  pugi::xml_node pattern;
  for (pugi::xml_node child : fill.children()) {
    if (child.type() != pugi::node_element) {
      continue;
    }
    // A second patternFill, or a gradientFill, is not a plain solid fill.
    if (localName(child) != "patternFill" || pattern) {
      return false;
    }
    pattern = child;
  }
  if (!pattern || std::strcmp(pattern.attribute("patternType").value(), "solid") != 0) {
    return false;
  }
  pugi::xml_node colour = childElement(pattern, "fgColor");
  // Compared case-insensitively, so "ffff0000" matches "FFFF0000".
  if (!colour || strcasecmp(colour.attribute("rgb").value(), argb.c_str()) != 0) {
    return false;
  }
  // fgColor must carry rgb alone; a tint or theme beside it would change the colour shown.
  return std::distance(colour.attributes_begin(), colour.attributes_end()) == 1;
}

// Tells whether an alignment element (empty when absent) shows text as the style asks.
bool alignmentMatches(const pugi::xml_node& alignment, const CellStyle& style) {
  // The defaults apply when an attribute is absent; an empty node has no attributes and so matches
  // general, bottom, no wrap.
  std::string horizontal = "general";
  std::string vertical = "bottom";
  bool wrap = false;
  for (pugi::xml_attribute attribute : alignment.attributes()) {
    std::string_view name = attribute.name();
    if (name == "horizontal") {
      horizontal = attribute.value();
    } else if (name == "vertical") {
      vertical = attribute.value();
    } else if (name == "wrapText") {
      wrap = isTrue(attribute);
    } else if (!isFalseOrZero(attribute)) {
      // indent="0" still matches, but indent="2" does not.
      return false;  // indent, rotation, shrinking and the like change how text shows
    }
  }
  return horizontal == alignmentName(style.alignment) && vertical == verticalName(style.vertical) &&
         wrap == style.wrapText;
}

// Returns the colour as ARGB in upper case, or empty text when it is not a colour.
std::string argbOf(std::string rgb) {
  // Example: "#ff0000" becomes "FFFF0000"; "abc" has three digits and gives "".
  if (!rgb.empty() && rgb[0] == '#') {
    rgb.erase(0, 1);
  }
  if (rgb.size() != 6 && rgb.size() != 8) {
    return {};
  }
  for (char& c : rgb) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return {};
    }
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return rgb.size() == 6 ? "FF" + rgb : rgb;
}

// Tells whether a cell format shows a cell exactly as the style (with its colour
// as ARGB, empty for no fill) asks.
bool formatMatches(const pugi::xml_node& xf, const pugi::xml_node& fills, const std::string& argb,
                   const CellStyle& style) {
  for (pugi::xml_attribute attribute : xf.attributes()) {
    std::string_view name = attribute.name();
    if (name == "fillId") {
      int fillId = attribute.as_int(-1);
      // No colour asks for fill 0. A fillId past the list gives an empty node, which has no
      // pattern and does not match.
      bool fillMatches = argb.empty() ? fillId == 0 : isSolidFill(nthElement(fills, "fill", fillId), argb);
      if (!fillMatches) {
        return false;
      }
    } else if (name == "applyFill" || name == "applyAlignment") {
      // A program may leave out a part the format holds when its flag says so.
      bool needed = name == "applyFill" ? !argb.empty() : !alignmentMatches(pugi::xml_node(), style);
      if (needed && isFalseOrZero(attribute)) {
        return false;
      }
    } else if (name.starts_with("apply")) {
      continue;  // the other flags concern parts left at their defaults
    } else if (!isFalseOrZero(attribute)) {
      // numFmtId, fontId, borderId and xfId must be 0 or absent; unknown attributes such as
      // quotePrefix="1" also reject.
      return false;  // another number format, font, border or parent style
    }
  }
  // A format without fillId would show no fill, so it cannot stand for a coloured style.
  if (!argb.empty() && !xf.attribute("fillId")) {
    return false;
  }
  pugi::xml_node alignment;
  for (pugi::xml_node child : xf.children()) {
    if (child.type() != pugi::node_element) {
      continue;
    }
    // At most one child is allowed, and it must be an alignment.
    if (localName(child) != "alignment" || alignment) {
      return false;  // protection or extensions
    }
    alignment = child;
  }
  return alignmentMatches(alignment, style);
}

}  // namespace

Result<StyleSheet> StyleSheet::parse(const std::string& content, const std::string& partName) {
  StyleSheet styles;
  if (auto parsed = parsePart(styles.m_document, content, partName, "styleSheet", "not a styles part"); !parsed) {
    return tl::unexpected(parsed.error());
  }
  return styles;
}

StyleSheet StyleSheet::empty() {
  StyleSheet styles;
  pugi::xml_node root = styles.m_document.append_child("styleSheet");
  root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  styles.ensureDefaults();
  // The Normal cell style points at the cellStyleXfs entry 0 that ensureDefaults made.
  pugi::xml_node cellStyles = ensureChildInOrder(root, "cellStyles", kStyleSheetOrder);
  pugi::xml_node normal = appendElement(cellStyles, "cellStyle");
  normal.append_attribute("name") = "Normal";
  normal.append_attribute("xfId") = 0;
  normal.append_attribute("builtinId") = 0;
  setCount(cellStyles, "cellStyle");
  return styles;
}

// Makes sure the lists a cell format refers to hold their required first entries,
// so indexes 0 stay valid even in a sparse styles part.
void StyleSheet::ensureDefaults() {
  // Each list is fetched or placed in kStyleSheetOrder, so the part keeps schema order.
  pugi::xml_node root = m_document.document_element();
  pugi::xml_node fonts = ensureChildInOrder(root, "fonts", kStyleSheetOrder);
  if (countElements(fonts, "font") == 0) {
    pugi::xml_node font = appendElement(fonts, "font");
    appendElement(font, "sz").append_attribute("val") = 11;
    appendElement(font, "name").append_attribute("val") = "Calibri";
    appendElement(font, "family").append_attribute("val") = 2;
    setCount(fonts, "font");
    m_dirty = true;
  }
  pugi::xml_node fills = ensureChildInOrder(root, "fills", kStyleSheetOrder);
  if (countElements(fills, "fill") == 0) {
    // The usual first two fills. gray125 is not solid, so a new colour lands at index 2 or later.
    for (const char* pattern : {"none", "gray125"}) {
      appendElement(appendElement(fills, "fill"), "patternFill").append_attribute("patternType") = pattern;
    }
    setCount(fills, "fill");
    m_dirty = true;
  }
  pugi::xml_node borders = ensureChildInOrder(root, "borders", kStyleSheetOrder);
  if (countElements(borders, "border") == 0) {
    pugi::xml_node border = appendElement(borders, "border");
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) {
      appendElement(border, side);
    }
    setCount(borders, "border");
    m_dirty = true;
  }
  pugi::xml_node styleXfs = ensureChildInOrder(root, "cellStyleXfs", kStyleSheetOrder);
  if (countElements(styleXfs, "xf") == 0) {
    pugi::xml_node xf = appendElement(styleXfs, "xf");
    for (const char* name : {"numFmtId", "fontId", "fillId", "borderId"}) {
      xf.append_attribute(name) = 0;
    }
    setCount(styleXfs, "xf");
    m_dirty = true;
  }
  pugi::xml_node cellXfs = ensureChildInOrder(root, "cellXfs", kStyleSheetOrder);
  if (countElements(cellXfs, "xf") == 0) {
    pugi::xml_node xf = appendElement(cellXfs, "xf");
    for (const char* name : {"numFmtId", "fontId", "fillId", "borderId", "xfId"}) {
      xf.append_attribute(name) = 0;
    }
    setCount(cellXfs, "xf");
    m_dirty = true;
  }
}

int StyleSheet::addStyle(const CellStyle& style) {
  std::string argb;
  if (!style.fillRgb.empty()) {
    argb = argbOf(style.fillRgb);
    if (argb.empty()) {
      // An unreadable colour gives -1 and leaves the part unchanged.
      return -1;
    }
  }
  // The key holds the normalised colour, so "#ff0000" and "FF0000" share an entry; the cache lasts
  // for this object only.
  auto key = std::make_tuple(argb, static_cast<int>(style.alignment), static_cast<int>(style.vertical), style.wrapText);
  if (auto it = m_created.find(key); it != m_created.end()) {
    return it->second;
  }

  // This runs before the search, so the fills and cellXfs lists it reads exist.
  ensureDefaults();
  // A workbook saved by an earlier run (or edited elsewhere) may hold the format
  // already; adding it again on every run would let identical formats pile up.
  int index = findCellFormat(argb, style);
  if (index < 0) {
    index = appendCellFormat(argb, style);
  }
  m_created.emplace(key, index);
  return index;
}

int StyleSheet::findCellFormat(const std::string& argb, const CellStyle& style) const {
  pugi::xml_node root = m_document.document_element();
  pugi::xml_node fills = childElement(root, "fills");
  int index = 0;
  // index counts only xf elements, so it equals the format's position in cellXfs.
  for (pugi::xml_node xf : childElement(root, "cellXfs").children()) {
    if (xf.type() != pugi::node_element || localName(xf) != "xf") {
      continue;
    }
    if (formatMatches(xf, fills, argb, style)) {
      return index;
    }
    ++index;
  }
  return -1;
}

int StyleSheet::appendCellFormat(const std::string& argb, const CellStyle& style) {
  pugi::xml_node root = m_document.document_element();
  int fillId = 0;
  if (!argb.empty()) {
    pugi::xml_node fills = childElement(root, "fills");
    fillId = 0;
    // Stops at the first solid fill of the colour past index 0; otherwise fillId ends equal to the
    // count. Example: with only none and gray125, FF00FF00 gives 2, so a new fill is appended at
    // 2.
    for (pugi::xml_node fill : fills.children()) {
      if (fill.type() != pugi::node_element || localName(fill) != "fill") {
        continue;
      }
      if (fillId > 0 && isSolidFill(fill, argb)) {
        break;
      }
      ++fillId;
    }
    if (fillId == countElements(fills, "fill")) {
      pugi::xml_node pattern = appendElement(appendElement(fills, "fill"), "patternFill");
      pattern.append_attribute("patternType") = "solid";
      appendElement(pattern, "fgColor").append_attribute("rgb") = argb.c_str();
      appendElement(pattern, "bgColor").append_attribute("indexed") = 64;
      setCount(fills, "fill");
    }
  }
  pugi::xml_node cellXfs = childElement(root, "cellXfs");
  // Taken before the append, so it is the new format's index.
  int index = countElements(cellXfs, "xf");
  pugi::xml_node xf = appendElement(cellXfs, "xf");
  xf.append_attribute("numFmtId") = 0;
  xf.append_attribute("fontId") = 0;
  xf.append_attribute("fillId") = fillId;
  xf.append_attribute("borderId") = 0;
  xf.append_attribute("xfId") = 0;
  // applyFill is set only when there is a colour.
  if (fillId != 0) {
    xf.append_attribute("applyFill") = 1;
  }
  // An alignment element is written only when something differs from the defaults, so a default
  // style does not get one.
  if (style.alignment != HorizontalAlignment::General || style.vertical != VerticalAlignment::Bottom ||
      style.wrapText) {
    xf.append_attribute("applyAlignment") = 1;
    pugi::xml_node alignment = appendElement(xf, "alignment");
    if (style.alignment != HorizontalAlignment::General) {
      alignment.append_attribute("horizontal") = alignmentName(style.alignment);
    }
    if (style.vertical != VerticalAlignment::Bottom) {
      alignment.append_attribute("vertical") = verticalName(style.vertical);
    }
    if (style.wrapText) {
      alignment.append_attribute("wrapText") = 1;
    }
  }
  setCount(cellXfs, "xf");
  m_dirty = true;
  return index;
}

// Counts only xf elements, so it agrees with the indexes that addStyle returns.
int StyleSheet::cellFormatCount() const {
  return countElements(childElement(m_document.document_element(), "cellXfs"), "xf");
}

std::string StyleSheet::serialize() const { return serializeXml(m_document); }

}  // namespace platform::xlsx
