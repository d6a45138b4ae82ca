#pragma once

#include <optional>
#include <string>

namespace platform::xlsx {

// The largest zero-based column index and one-based row a sheet can hold (XFD1048576).
inline constexpr int kMaxColumnIndex = 16383;
inline constexpr int kMaxRow = 1048576;

// A cell position: zero-based column index and one-based row.
struct CellRef {
  int column = 0;
  int row = 1;
  friend bool operator==(const CellRef&, const CellRef&) = default;
};

// A rectangular range of cells, first being the top-left corner.
struct CellRange {
  CellRef first;
  CellRef last;
  // Tells whether two ranges share at least one cell.
  bool overlaps(const CellRange& other) const;
  // Returns the range as text: "A1:F1", or "A1" for a single cell.
  std::string text() const;
};

// Returns the spreadsheet name of a zero-based column index: 0 "A", 25 "Z", 26 "AA".
std::string columnName(int columnIndex);

// Returns a cell name from a zero-based column index and a one-based row: (0, 1) "A1".
std::string cellName(int columnIndex, int row);

// Parses a column name ("A", "aa", "XFD") into its zero-based index; nullopt when invalid.
std::optional<int> parseColumnName(const std::string& name);

// Parses a cell name ("B3", "$B$3", lower case allowed); nullopt when invalid or out of range.
std::optional<CellRef> parseCellName(const std::string& name);

// Parses a range "A1:F1" (or a single cell) and orders its corners; nullopt when invalid.
std::optional<CellRange> parseRange(const std::string& text);

// Builds the range spanned by two cell names in any order; nullopt when either is invalid.
std::optional<CellRange> makeRange(const std::string& firstCell, const std::string& lastCell);

}  // namespace platform::xlsx
