#include "platform/xlsx/style_sheet.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/xlsx/xml_document.h"

namespace platform::xlsx {
namespace {

// CT_Stylesheet's children in schema order.
const std::vector<std::string_view> kStyleSheetOrder = {"numFmts",      "fonts",   "fills",      "borders",
                                                        "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                                        "tableStyles",  "colors",  "extLst"};

int countElements(const pugi::xml_node& parent, std::string_view local) {
  int count = 0;
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element && localName(child) == local) {
      ++count;
    }
  }
  return count;
}

void setCount(pugi::xml_node list, std::string_view itemName) {
  pugi::xml_attribute count = list.attribute("count");
  if (!count) {
    count = list.append_attribute("count");
  }
  count.set_value(countElements(list, itemName));
}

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
  return "general";
}

// Returns the colour as ARGB in upper case, or empty text when it is not a colour.
std::string argbOf(std::string rgb) {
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
      return -1;
    }
  }
  auto key = std::make_pair(argb, static_cast<int>(style.alignment));
  if (auto it = m_created.find(key); it != m_created.end()) {
    return it->second;
  }

  ensureDefaults();
  pugi::xml_node root = m_document.document_element();
  int fillId = 0;
  if (!argb.empty()) {
    pugi::xml_node fills = childElement(root, "fills");
    fillId = countElements(fills, "fill");
    pugi::xml_node pattern = appendElement(appendElement(fills, "fill"), "patternFill");
    pattern.append_attribute("patternType") = "solid";
    appendElement(pattern, "fgColor").append_attribute("rgb") = argb.c_str();
    appendElement(pattern, "bgColor").append_attribute("indexed") = 64;
    setCount(fills, "fill");
  }
  pugi::xml_node cellXfs = childElement(root, "cellXfs");
  int index = countElements(cellXfs, "xf");
  pugi::xml_node xf = appendElement(cellXfs, "xf");
  xf.append_attribute("numFmtId") = 0;
  xf.append_attribute("fontId") = 0;
  xf.append_attribute("fillId") = fillId;
  xf.append_attribute("borderId") = 0;
  xf.append_attribute("xfId") = 0;
  if (fillId != 0) {
    xf.append_attribute("applyFill") = 1;
  }
  if (style.alignment != HorizontalAlignment::General) {
    xf.append_attribute("applyAlignment") = 1;
    appendElement(xf, "alignment").append_attribute("horizontal") = alignmentName(style.alignment);
  }
  setCount(cellXfs, "xf");
  m_dirty = true;
  m_created.emplace(key, index);
  return index;
}

int StyleSheet::cellFormatCount() const {
  return countElements(childElement(m_document.document_element(), "cellXfs"), "xf");
}

std::string StyleSheet::serialize() const { return serializeXml(m_document); }

}  // namespace platform::xlsx
