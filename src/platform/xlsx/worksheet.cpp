/*
 * Edits one worksheet's XML in place while keeping m_rows, an ordered map from row number to the
 * row element and its cells sorted by column, in step with the document. parse and empty load the
 * document and call buildIndex once. findCell reads through that index, while ensureRow and
 * ensureCell insert new elements into the document and the index at matching positions, so both
 * stay in ascending row and column order. The value, style, merge, column, view, filter and
 * hyperlink edits change the document directly, adding missing containers in schema order through
 * kWorksheetOrder. serialize recomputes the dimension from the index before writing.
 */
#include "platform/xlsx/worksheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/xlsx/cell_text.h"
#include "platform/xlsx/relationships.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/xml_document.h"

namespace platform::xlsx {
namespace {

// CT_Worksheet's children in schema order.
const std::vector<std::string_view> kWorksheetOrder = {"sheetPr",
                                                       "dimension",
                                                       "sheetViews",
                                                       "sheetFormatPr",
                                                       "cols",
                                                       "sheetData",
                                                       "sheetCalcPr",
                                                       "sheetProtection",
                                                       "protectedRanges",
                                                       "scenarios",
                                                       "autoFilter",
                                                       "sortState",
                                                       "dataConsolidate",
                                                       "customSheetViews",
                                                       "mergeCells",
                                                       "phoneticPr",
                                                       "conditionalFormatting",
                                                       "dataValidations",
                                                       "hyperlinks",
                                                       "printOptions",
                                                       "pageMargins",
                                                       "pageSetup",
                                                       "headerFooter",
                                                       "rowBreaks",
                                                       "colBreaks",
                                                       "customProperties",
                                                       "cellWatches",
                                                       "ignoredErrors",
                                                       "smartTags",
                                                       "drawing",
                                                       "legacyDrawing",
                                                       "legacyDrawingHF",
                                                       "picture",
                                                       "oleObjects",
                                                       "controls",
                                                       "webPublishItems",
                                                       "tableParts",
                                                       "extLst"};

// CT_Cell's children in schema order.
const std::vector<std::string_view> kCellOrder = {"f", "v", "is", "extLst"};

// Template for a new sheet: an empty sheetData, a placeholder dimension of A1 and one sheetView
// with workbookViewId 0.
const char* kEmptyWorksheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

bool isElement(const pugi::xml_node& node, std::string_view local) {
  return node.type() == pugi::node_element && localName(node) == local;
}

// Parses a row number attribute; 0 when absent or invalid.
int parseRowNumber(const char* text) {
  // Only a whole decimal number from 1 to kMaxRow passes; "12a", "", "0" and values above kMaxRow
  // all give 0.
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > kMaxRow) {
    return 0;
  }
  return static_cast<int>(value);
}

// Overwrites an existing attribute instead of appending a second one of the same name.
void setAttribute(pugi::xml_node node, const char* name, const char* value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) {
    attribute = node.append_attribute(name);
  }
  attribute.set_value(value);
}

using CellList = std::vector<std::pair<int, pugi::xml_node>>;

// Returns the first entry of a sorted cell list whose column is not below column.
template <typename List>
auto lowerBound(List& cells, int column) {
  // New cells mostly land after the last column, so that case returns end without a binary search.
  // Being a template, it serves both findCell's const list and ensureCell's mutable one.
  if (cells.empty() || cells.back().first < column) {
    return cells.end();  // the usual append
  }
  return std::lower_bound(cells.begin(), cells.end(), column,
                          [](const std::pair<int, pugi::xml_node>& entry, int c) { return entry.first < c; });
}

// Inserts a new cell element before the row's next cell, or before a trailing
// extLst, or at the end.
pugi::xml_node insertCellNode(pugi::xml_node row, CellList::iterator next, CellList::iterator end,
                              const std::string& name) {
  // Placing the node before the next indexed cell keeps the document order matching the list
  // order.
  if (next != end) {
    return row.insert_child_before(name.c_str(), next->second);
  }
  pugi::xml_node last = row.last_child();
  // Trailing text or comment nodes are stepped over to reach the last element; a row's extLst must
  // follow its cells, so new cells go in front of it.
  while (last && last.type() != pugi::node_element) {
    last = last.previous_sibling();
  }
  if (last && localName(last) == "extLst") {
    return row.insert_child_before(name.c_str(), last);
  }
  return row.append_child(name.c_str());
}

}  // namespace

Result<Worksheet> Worksheet::parse(const std::string& content, const std::string& partName) {
  Worksheet sheet;
  // The document lives behind a pointer, so moving the Worksheet, as returning it does, leaves the
  // node handles in m_rows and m_sheetData pointing into the same document.
  sheet.m_document = std::make_unique<pugi::xml_document>();
  if (auto parsed = parseXml(*sheet.m_document, content, partName); !parsed) {
    return tl::unexpected(parsed.error());
  }
  // Well-formed XML whose root has any other local name is refused, with that root's name in the
  // message.
  if (localName(sheet.m_document->document_element()) != "worksheet") {
    return fail(partName + ": not a worksheet (" + sheet.m_document->document_element().name() + ")");
  }
  sheet.buildIndex();
  return sheet;
}

Worksheet Worksheet::empty(bool selected) {
  Worksheet sheet;
  sheet.m_document = std::make_unique<pugi::xml_document>();
  sheet.m_document->load_string(kEmptyWorksheet);
  // Only a sheet created as selected gets tabSelected; without the attribute its view is not the
  // selected tab.
  if (selected) {
    childElement(childElement(sheet.m_document->document_element(), "sheetViews"), "sheetView")
        .prepend_attribute("tabSelected") = 1;
  }
  sheet.buildIndex();
  return sheet;
}

void Worksheet::buildIndex() {
  m_sheetData = childElement(m_document->document_element(), "sheetData");
  // A sheet without sheetData indexes no rows; sheetData() creates the element on the first write
  // that needs it.
  if (!m_sheetData) {
    return;
  }
  int previousRow = 0;
  for (pugi::xml_node row = m_sheetData.first_child(); row; row = row.next_sibling()) {
    if (!isElement(row, "row")) {
      continue;
    }
    // Rows and cells may leave out r; then they follow the previous one.
    int number = row.attribute("r") ? parseRowNumber(row.attribute("r").value()) : previousRow + 1;
    // A row whose r is present but unparsable gives 0 and is skipped without advancing
    // previousRow, so a following row without r still numbers from the last valid one.
    if (number < 1 || number > kMaxRow) {
      continue;
    }
    previousRow = number;
    auto [entry, inserted] = m_rows.emplace(number, Row{row, {}});
    if (!inserted) {
      continue;  // a duplicate row number: the first one wins
    }
    // The computed number is written back, so the row keeps it in the saved file even when
    // ensureRow later inserts a row before it.
    if (!row.attribute("r")) {
      row.append_attribute("r") = number;
    }
    // The first cell without r is column 0 (A); after a cell at C3 (column 2), a cell without r
    // becomes column 3 and gets r="D3" written.
    int previousColumn = -1;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
      if (!isElement(cell, "c")) {
        continue;
      }
      int column = previousColumn + 1;
      if (pugi::xml_attribute r = cell.attribute("r")) {
        auto parsed = parseCellName(r.value());
        // A cell whose r does not parse stays out of the index and does not advance
        // previousColumn.
        if (!parsed) {
          continue;
        }
        // Only the column of r is used; the row number comes from the enclosing row.
        column = parsed->column;
      } else if (column > kMaxColumnIndex) {
        continue;
      } else {
        cell.append_attribute("r") = cellName(column, number).c_str();
      }
      previousColumn = column;
      CellList& cells = entry->second.cells;
      // lowerBound plus insert keeps the list sorted by column even when the XML lists cells out
      // of order.
      auto at = lowerBound(cells, column);
      if (at == cells.end() || at->first != column) {
        cells.insert(at, {column, cell});  // the first one wins
      }
    }
  }
}

pugi::xml_node Worksheet::sheetData() {
  // Created in schema order only when a write first needs a row.
  if (!m_sheetData) {
    m_sheetData = ensureChildInOrder(m_document->document_element(), "sheetData", kWorksheetOrder);
  }
  return m_sheetData;
}

pugi::xml_node Worksheet::findCell(CellRef cell) const {
  // Never creates anything: a row or column missing from the index gives a null node.
  auto row = m_rows.find(cell.row);
  if (row == m_rows.end()) {
    return {};
  }
  const CellList& cells = row->second.cells;
  auto found = lowerBound(cells, cell.column);
  return found == cells.end() || found->first != cell.column ? pugi::xml_node() : found->second;
}

Worksheet::Row& Worksheet::ensureRow(int number) {
  auto row = m_rows.find(number);
  if (row == m_rows.end()) {
    pugi::xml_node data = sheetData();
    // upper_bound finds the first higher row, and inserting before its element keeps rows
    // ascending: with rows 2 and 5, row 4 goes before 5.
    auto next = m_rows.upper_bound(number);
    pugi::xml_node node = next != m_rows.end()
                              ? data.insert_child_before(qualifiedName(data, "row").c_str(), next->second.node)
                              : data.append_child(qualifiedName(data, "row").c_str());
    node.append_attribute("r") = number;
    row = m_rows.emplace(number, Row{node, {}}).first;
  }
  return row->second;
}

pugi::xml_node Worksheet::ensureCell(CellRef cell) {
  Row& row = ensureRow(cell.row);
  CellList& cells = row.cells;
  auto next = lowerBound(cells, cell.column);
  // An existing cell is returned untouched. Otherwise, with cells A and C, a request for B gets C
  // as next, and the new c element goes before C in both the document and the list.
  if (next != cells.end() && next->first == cell.column) {
    return next->second;
  }
  pugi::xml_node node = insertCellNode(row.node, next, cells.end(), qualifiedName(row.node, "c"));
  node.append_attribute("r") = cellName(cell.column, cell.row).c_str();
  cells.insert(next, {cell.column, node});
  return node;
}

Result<std::string> Worksheet::cellText(CellRef cell, const SharedStrings* strings) const {
  pugi::xml_node node = findCell(cell);
  if (!node) {
    return std::string();
  }
  // A cell without t is read as a number and falls through to the raw value at the end.
  std::string_view type = node.attribute("t").value();
  if (type == "inlineStr") {
    return stringItemText(childElement(node, "is"));
  }
  pugi::xml_node value = childElement(node, "v");
  // Without v there is no stored value, as in a cell that only carries a style, so the text is
  // empty.
  if (!value) {
    return std::string();
  }
  const char* text = value.text().get();
  if (type == "s") {
    char* end = nullptr;
    unsigned long long index = std::strtoull(text, &end, 10);
    // The index must be a number below the table's size, and a table must be given; otherwise the
    // cell is reported.
    if (end == text || (strings == nullptr) || index >= strings->size()) {
      return fail("cell " + cellName(cell.column, cell.row) + ": shared string \"" + text + "\" does not exist");
    }
    return strings->text(static_cast<size_t>(index));
  }
  if (type == "b") {
    // Only "1" and "true" read as TRUE; any other value, "0" included, reads as FALSE.
    return std::string(std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0 ? "TRUE" : "FALSE");
  }
  if (type == "str") {
    // A formula's string result is stored with its _xHHHH_ escapes and decoded here.
    return decodeCellText(text);
  }
  return std::string(text);  // numbers, dates and errors as written
}

RemovedValue Worksheet::removeValue(pugi::xml_node cell) {
  RemovedValue removed;
  // sharedString tells the caller that the old value pointed into the shared string table.
  removed.sharedString = std::strcmp(cell.attribute("t").value(), "s") == 0;
  std::string sharedFormula;
  // next is read before each removal; f, v and is go, while extLst and the cell's style stay.
  for (pugi::xml_node child = cell.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    std::string_view name = localName(child);
    if (name == "f") {
      removed.formula = true;
      // The anchor of a shared formula carries the text its followers reuse.
      if (std::strcmp(child.attribute("t").value(), "shared") == 0 && child.attribute("ref")) {
        sharedFormula = child.attribute("si").value();
      }
    }
    if (name == "f" || name == "v" || name == "is") {
      cell.remove_child(child);
    }
    child = next;
  }
  // With no value left the type attribute no longer applies; cm is removed only when a formula
  // went with it.
  cell.remove_attribute("t");
  if (removed.formula) {
    cell.remove_attribute("cm");
  }
  // Followers are dropped only for an anchor, which carries ref; removing a follower's own formula
  // leaves the others sharing the anchor.
  if (!sharedFormula.empty()) {
    dropSharedFormula(sharedFormula);
  }
  return removed;
}

// Turns the followers of a removed shared formula into plain values, which keeps
// them as they were last calculated instead of leaving a dangling reference.
void Worksheet::dropSharedFormula(const std::string& sharedIndex) {
  // Scans every indexed cell; a follower keeps its cached v, so it shows the last computed result
  // as a plain value.
  for (auto& [number, row] : m_rows) {
    for (auto& [column, cell] : row.cells) {
      pugi::xml_node f = childElement(cell, "f");
      if (f && std::strcmp(f.attribute("t").value(), "shared") == 0 && sharedIndex == f.attribute("si").value()) {
        cell.remove_child(f);
      }
    }
  }
}

RemovedValue Worksheet::setSharedString(CellRef cell, size_t index) {
  pugi::xml_node node = ensureCell(cell);
  RemovedValue removed = removeValue(node);
  // removeValue has already deleted f, v and is, so the new v only has to precede an extLst to
  // keep CT_Cell's order.
  setAttribute(node, "t", "s");
  std::string name = qualifiedName(node, "v");
  pugi::xml_node ext = childElement(node, "extLst");
  pugi::xml_node value = ext ? node.insert_child_before(name.c_str(), ext) : node.append_child(name.c_str());
  value.append_child(pugi::node_pcdata).set_value(std::to_string(index).c_str());
  return removed;
}

RemovedValue Worksheet::clearValue(CellRef cell) {
  pugi::xml_node node = findCell(cell);
  // An absent cell is not created; the default RemovedValue reports that nothing was removed.
  if (!node) {
    return {};
  }
  return removeValue(node);
}

void Worksheet::setStyle(const CellRange& range, int style) {
  // Every cell of the range is created if missing and its s overwritten, so A1:C2 touches 6 cells.
  std::string text = std::to_string(style);
  for (int row = range.first.row; row <= range.last.row; ++row) {
    for (int column = range.first.column; column <= range.last.column; ++column) {
      setAttribute(ensureCell({column, row}), "s", text.c_str());
    }
  }
}

void Worksheet::merge(const CellRange& range) {
  // A one-cell range is not a merge and changes nothing.
  if (range.first == range.last) {
    return;
  }
  pugi::xml_node merges = ensureChildInOrder(m_document->document_element(), "mergeCells", kWorksheetOrder);
  for (pugi::xml_node merge = merges.first_child(); merge;) {
    pugi::xml_node next = merge.next_sibling();
    if (isElement(merge, "mergeCell")) {
      // A ref that does not parse is removed along with any merge overlapping the new range; with
      // A1:B2 present, merging B2:C3 removes A1:B2.
      auto existing = parseRange(merge.attribute("ref").value());
      // Overlapping merges make spreadsheet programs repair the file.
      if (!existing || existing->overlaps(range)) {
        merges.remove_child(merge);
      }
    }
    merge = next;
  }
  merges.append_child(qualifiedName(merges, "mergeCell").c_str()).append_attribute("ref") = range.text().c_str();
  // count is recomputed from the elements because any number of merges may have been removed
  // above.
  int count = 0;
  for (pugi::xml_node merge : merges.children()) {
    count += isElement(merge, "mergeCell") ? 1 : 0;
  }
  setAttribute(merges, "count", std::to_string(count).c_str());
}

void Worksheet::setColumnWidth(int column, double width) {
  pugi::xml_node cols = ensureChildInOrder(m_document->document_element(), "cols", kWorksheetOrder);
  int number = column + 1;  // <col> counts columns from 1
  char widthText[32];
  // %.15g drops trailing zeros, so 8.43 is written as 8.43 and 20 as 20.
  std::snprintf(widthText, sizeof widthText, "%.15g", width);
  pugi::xml_node before;
  // The walk takes col spans as sorted by min: a span starting after the column marks where a new
  // one goes, and a span ending before it is passed.
  for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
    if (!isElement(col, "col")) {
      continue;
    }
    int min = col.attribute("min").as_int();
    int max = col.attribute("max").as_int();
    if (min > number) {
      before = col;
      break;
    }
    if (max < number) {
      continue;
    }
    // Split a span so only this column changes.
    if (min < number) {
      // With a span min 2 max 6 and number 4, the copies become 2 to 3 and 5 to 6 and this element
      // 4 to 4; the copies keep the span's other attributes, so only this column's width changes.
      pugi::xml_node left = cols.insert_copy_before(col, col);
      left.attribute("max").set_value(number - 1);
      col.attribute("min").set_value(number);
    }
    if (max > number) {
      pugi::xml_node right = cols.insert_copy_after(col, col);
      right.attribute("min").set_value(number + 1);
      col.attribute("max").set_value(number);
    }
    setAttribute(col, "width", widthText);
    setAttribute(col, "customWidth", "1");
    return;
  }
  // No span covers the column: a new col goes before the first span starting after it, or at the
  // end.
  std::string name = qualifiedName(cols, "col");
  pugi::xml_node col = before ? cols.insert_child_before(name.c_str(), before) : cols.append_child(name.c_str());
  col.append_attribute("min") = number;
  col.append_attribute("max") = number;
  col.append_attribute("width") = widthText;
  col.append_attribute("customWidth") = 1;
}

void Worksheet::setRowHeight(int row, double points) {
  pugi::xml_node node = ensureRow(row).node;
  char heightText[32];
  std::snprintf(heightText, sizeof heightText, "%.15g", points);
  setAttribute(node, "ht", heightText);
  // customHeight is removed rather than set, so the height is not marked custom. The row is
  // created if absent; without cells it counts neither for lastRow nor for the dimension.
  node.remove_attribute("customHeight");
}

void Worksheet::freezeRows(int rows) {
  pugi::xml_node root = m_document->document_element();
  pugi::xml_node views = ensureChildInOrder(root, "sheetViews", kWorksheetOrder);
  pugi::xml_node view = childElement(views, "sheetView");
  if (!view) {
    view = views.append_child(qualifiedName(views, "sheetView").c_str());
    view.append_attribute("workbookViewId") = 0;
  }
  // A pane and the selections that name panes belong together: both go.
  for (pugi::xml_node child = view.first_child(); child;) {
    pugi::xml_node next = child.next_sibling();
    if (isElement(child, "pane") || isElement(child, "selection")) {
      view.remove_child(child);
    }
    child = next;
  }
  // rows of 0 or less leaves the view unfrozen after the removal above.
  if (rows <= 0) {
    return;
  }
  // The pane's top-left cell is the first row below the frozen ones, so freezing 1 row gives A2.
  const std::string topLeft = cellName(0, rows + 1);
  // pane is the first child a sheetView may hold, and the selection naming it follows it directly.
  pugi::xml_node pane = view.prepend_child(qualifiedName(view, "pane").c_str());
  pane.append_attribute("ySplit") = rows;
  pane.append_attribute("topLeftCell") = topLeft.c_str();
  pane.append_attribute("activePane") = "bottomLeft";
  pane.append_attribute("state") = "frozen";
  pugi::xml_node selection = view.insert_child_after(qualifiedName(view, "selection").c_str(), pane);
  selection.append_attribute("pane") = "bottomLeft";
  selection.append_attribute("activeCell") = topLeft.c_str();
  selection.append_attribute("sqref") = topLeft.c_str();
}

void Worksheet::setAutoFilter(const CellRange& range) {
  pugi::xml_node filter = ensureChildInOrder(m_document->document_element(), "autoFilter", kWorksheetOrder);
  // Criteria name columns of the older range by position: they would filter the wrong ones.
  while (filter.first_child()) {
    filter.remove_child(filter.first_child());
  }
  // Only ref is set; other attributes of an existing autoFilter stay.
  setAttribute(filter, "ref", range.text().c_str());
}

void Worksheet::fitWidthOnLandscape() {
  pugi::xml_node root = m_document->document_element();
  pugi::xml_node properties = ensureChildInOrder(root, "sheetPr", kWorksheetOrder);
  // pageSetUpPr is the last child sheetPr may hold.
  pugi::xml_node fit = childElement(properties, "pageSetUpPr");
  if (!fit) {
    fit = properties.append_child(qualifiedName(properties, "pageSetUpPr").c_str());
  }
  // fitToWidth and fitToHeight take effect only with fitToPage set; fitToHeight 0 leaves the
  // number of pages down the sheet unbounded.
  setAttribute(fit, "fitToPage", "1");
  pugi::xml_node setup = ensureChildInOrder(root, "pageSetup", kWorksheetOrder);
  setAttribute(setup, "orientation", "landscape");
  setAttribute(setup, "fitToWidth", "1");
  setAttribute(setup, "fitToHeight", "0");
}

int Worksheet::lastRow() const {
  // Rows without cells, such as one created only for a height, are skipped; a cell whose value was
  // cleared still counts, since clearing keeps its c element.
  for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row) {
    if (!row->second.cells.empty()) {
      return row->first;
    }
  }
  return 0;
}

std::string Worksheet::relationshipAttribute() {
  // The id attribute uses the prefix the root binds to the relationships namespace.
  return namespacePrefix(m_document->document_element(), relationship_type::kNamespace, "r") + ":id";
}

std::string Worksheet::setHyperlink(CellRef cell, const std::string& relationshipId) {
  std::string idAttribute = relationshipAttribute();
  std::string ref = cellName(cell.column, cell.row);
  pugi::xml_node links = ensureChildInOrder(m_document->document_element(), "hyperlinks", kWorksheetOrder);
  std::string replaced;
  for (pugi::xml_node link = links.first_child(); link; link = link.next_sibling()) {
    if (!isElement(link, "hyperlink")) {
      continue;
    }
    auto range = parseRange(link.attribute("ref").value());
    // Only a link whose ref is exactly this one cell is replaced; links over larger ranges that
    // include the cell stay.
    if (range && range->first == cell && range->last == cell) {
      replaced = link.attribute(idAttribute.c_str()).value();
      links.remove_child(link);
      break;
    }
  }
  pugi::xml_node link = links.append_child(qualifiedName(links, "hyperlink").c_str());
  link.append_attribute("ref") = ref.c_str();
  link.append_attribute(idAttribute.c_str()) = relationshipId.c_str();
  // Returns the replaced link's relationship id, or empty text when none was replaced.
  return replaced;
}

bool Worksheet::usesRelationship(const std::string& relationshipId) const {
  // Any element of the sheet may point at a relationship (drawings, tables, links).
  struct Finder : pugi::xml_tree_walker {
    const std::string& id;
    bool found = false;
    explicit Finder(const std::string& wanted) : id(wanted) {}
    bool for_each(pugi::xml_node& node) override {
      for (pugi::xml_attribute attribute : node.attributes()) {
        const char* colon = std::strchr(attribute.name(), ':');
        // Any attribute whose name ends in ":id" after a prefix matches, whatever that prefix is;
        // a plain id attribute does not.
        if (colon && std::strcmp(colon, ":id") == 0 && id == attribute.value()) {
          found = true;
        }
      }
      // Returning false stops the traversal at the first match.
      return !found;
    }
  } finder(relationshipId);
  m_document->document_element().traverse(finder);
  return finder.found;
}

std::string Worksheet::serialize() {
  // firstColumn starts above any valid column and lastColumn below any, so the first row with
  // cells sets both.
  int firstRow = 0, lastRow = 0, firstColumn = kMaxColumnIndex + 1, lastColumn = -1;
  for (const auto& [number, row] : m_rows) {
    if (row.cells.empty()) {
      continue;
    }
    if (firstRow == 0) {
      firstRow = number;
    }
    lastRow = number;
    // Each cell list is sorted, so its ends give the row's smallest and largest column; cells B2
    // and D5 give B2:D5.
    firstColumn = std::min(firstColumn, row.cells.begin()->first);
    lastColumn = std::max(lastColumn, row.cells.rbegin()->first);
  }
  // A sheet without cells gets A1.
  std::string ref = "A1";
  if (firstRow != 0) {
    ref = CellRange{{firstColumn, firstRow}, {lastColumn, lastRow}}.text();
  }
  // The dimension is rewritten from the index on every save, adding the element in schema order
  // when absent.
  setAttribute(ensureChildInOrder(m_document->document_element(), "dimension", kWorksheetOrder), "ref", ref.c_str());
  return serializeXml(*m_document);
}

}  // namespace platform::xlsx
