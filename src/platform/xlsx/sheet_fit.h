#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/xlsx/workbook.h"

namespace platform::xlsx {

// What a sheet keeps at its top: rows that stay in view and print on every
// page, and whether the last of them is a header row to filter by.
struct SheetHeader {
  int rows = 0;
  bool autoFilter = false;
};

// Gathers the texts written into a sheet's cells, then lays the sheet out to be
// read as opened and printed: each column as wide as its longest line (wide
// characters counting two, capped), every row with a multi-line text or one
// wider than its column wrapped, aligned at the top and tall enough for it,
// header rows frozen (with an autofilter on the last one, when asked), and a
// landscape page one sheet wide. Merged titles take no part in the widths.
// Splits a text at line ends into pieces that each fit the tallest row a
// program accepts in the widest column, so that rows continuing one another
// show it whole where one row would cut it. A single line too long for a
// whole row stays one piece. An empty text is one empty piece.
std::vector<std::string> rowSizedPieces(std::string_view text);

class SheetFit {
public:
  // Counts the text of a data cell (zero-based column, one-based row).
  void cell(int column, int row, std::string_view text);
  // Counts the text of a data cell that links to a target: spreadsheet
  // programs show a link on one line (LibreOffice never wraps it), so its
  // column widens to the whole line, up to a wider cap than other texts get.
  void linkedCell(int column, int row, std::string_view text);
  // Counts a text toward a column's width only (a header).
  void measure(int column, std::string_view text);
  // Returns a column's width in characters: its widest line and some room, at most the cap.
  int columnWidth(int column) const;
  // Lays the sheet out as above; the error is the first the workbook gave.
  [[nodiscard]] Result<void> apply(Workbook& workbook, const std::string& sheet, const SheetHeader& header) const;

private:
  struct LongText {
    int column;
    int row;
    std::string text;
  };
  [[nodiscard]] Result<void> wrapRows(Workbook& workbook, const std::string& sheet) const;

  std::map<int, int> m_widest;        // column -> widest line
  std::map<int, int> m_widestLinked;  // column -> widest linked text
  std::vector<LongText> m_long;       // texts that may need more than one line
  int m_lastRow = 0;
};

}  // namespace platform::xlsx
