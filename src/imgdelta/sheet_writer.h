#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// Writes the cells of one sheet and, when done, lays the sheet out to be read as
// opened: each column as wide as its longest text (capped), and every row that
// holds a multi-line text wrapped, aligned at the top and tall enough for it.
// Merged titles are written with setCellTitle and take no part in the widths.
class SheetWriter {
public:
  SheetWriter(platform::xlsx::Workbook& workbook, std::string sheet);

  // Writes a data cell (zero-based column, one-based row); empty text clears it.
  void text(int column, int row, const std::string& text);
  // Writes a header into one cell with the sheet style.
  void header(int column, int row, const std::string& text, int style);
  // Counts a text that stands in a column already (a header an earlier run wrote).
  void measure(int column, const std::string& text);
  // Clears the width columns from first in every row from row down to the first
  // whose first cell is empty: a shorter list than last time leaves no stale
  // rows behind. The error is a cell that cannot be read.
  [[nodiscard]] platform::Result<void> clearRowsBelow(int first, int width, int row);
  // Sets the width of every column written or measured, and wraps the rows that
  // hold a multi-line text across the columns written.
  void layOut();

private:
  int columnWidth(int column) const;

  platform::xlsx::Workbook& m_workbook;
  std::string m_sheet;
  std::map<int, int> m_widest;                                 // column -> widest text
  std::vector<std::tuple<int, int, std::string>> m_multiLine;  // column, row, text
};
