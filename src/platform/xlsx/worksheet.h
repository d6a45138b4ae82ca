#pragma once

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "platform/xlsx/cell_ref.h"

namespace platform::xlsx {

class SharedStrings;

// What writing a cell took away from it, so the workbook can keep its shared
// string count and its calculation chain right.
struct RemovedValue {
  bool sharedString = false;
  bool formula = false;
};

// One worksheet part held as DOM, with an index of its rows and cells. Elements the
// layer does not know stay where they are; new ones go where the schema wants them.
class Worksheet {
public:
  // Parses a worksheet part; the error names the part (and a chart or dialog sheet
  // is refused as not a worksheet).
  [[nodiscard]] static Result<Worksheet> parse(const std::string& content, const std::string& partName);
  // Returns a new empty worksheet; selected marks its tab as the selected one.
  static Worksheet empty(bool selected);

  Worksheet(Worksheet&&) noexcept = default;
  Worksheet& operator=(Worksheet&&) noexcept = default;

  // Reads a cell's value as text; empty text for an absent cell or one without value.
  [[nodiscard]] Result<std::string> cellText(CellRef cell, const SharedStrings* strings) const;
  // Makes a cell refer to a shared string, keeping its style.
  RemovedValue setSharedString(CellRef cell, size_t index);
  // Removes a cell's value and formula, keeping the cell and its style.
  RemovedValue clearValue(CellRef cell);
  // Applies a cell format to every cell of the range, creating missing cells.
  void setStyle(const CellRange& range, int style);
  // Merges a range; merges that overlap it are replaced. A single cell is left alone.
  void merge(const CellRange& range);
  // Sets one column's width in character units, splitting a wider <col> span.
  void setColumnWidth(int column, double width);
  // Sets a row's height in points, creating the row when it does not exist. The
  // height is not marked as set by hand, so programs may fit it again to the text.
  void setRowHeight(int row, double points);
  // Returns the number of the last row that holds a cell; 0 when none does.
  int lastRow() const;
  // Links a cell through relationship id; returns the id of a link it replaces (or empty).
  std::string setHyperlink(CellRef cell, const std::string& relationshipId);
  // Tells whether any hyperlink of the sheet still uses a relationship id.
  bool usesRelationship(const std::string& relationshipId) const;
  // Serialises the part, updating its dimension.
  std::string serialize();

private:
  // A row's cells sorted by column; a vector, since cells mostly arrive in order.
  using CellList = std::vector<std::pair<int, pugi::xml_node>>;
  struct Row {
    pugi::xml_node node;
    CellList cells;
  };

  Worksheet() = default;
  void buildIndex();
  pugi::xml_node sheetData();
  Row& ensureRow(int number);
  pugi::xml_node ensureCell(CellRef cell);
  pugi::xml_node findCell(CellRef cell) const;
  RemovedValue removeValue(pugi::xml_node cell);
  void dropSharedFormula(const std::string& sharedIndex);
  std::string relationshipAttribute();

  std::unique_ptr<pugi::xml_document> m_document;  // nodes in the index point into it
  std::map<int, Row> m_rows;
  pugi::xml_node m_sheetData;
};

}  // namespace platform::xlsx
