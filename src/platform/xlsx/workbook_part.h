#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform::xlsx {

// A sheet as the workbook part lists it.
struct SheetEntry {
  std::string name;
  std::string relationshipId;
};

// The workbook part (xl/workbook.xml): the sheet list, defined names and views.
class WorkbookPart {
public:
  // Parses the workbook part; the error names the part.
  [[nodiscard]] static Result<WorkbookPart> parse(const std::string& content, const std::string& partName);
  // Returns the workbook part of a new workbook, listing no sheet yet.
  static WorkbookPart empty();

  // Returns the sheets in tab order.
  std::vector<SheetEntry> sheets() const;
  // Appends a sheet with a fresh sheetId.
  void addSheet(const std::string& name, const std::string& relationshipId);
  // Removes the sheet at a tab position, with the names scoped to it; later
  // localSheetIds, the active tab and the first visible tab follow.
  void removeSheet(size_t position);
  // Serialises the part.
  std::string serialize() const;
  // Tells whether the part was changed since it was read.
  bool dirty() const { return m_dirty; }

private:
  pugi::xml_node sheetsElement() const;
  std::string relationshipAttribute() const;
  pugi::xml_document m_document;
  bool m_dirty = false;
};

}  // namespace platform::xlsx
