/*
 * Converts between spreadsheet cell names and positions made of a zero-based column and a
 * one-based row, and builds ranges from them. Column letters use bijective base 26, are parsed up
 * to three letters and are bounded by kMaxColumnIndex; rows are bounded by kMaxRow. parseRange and
 * makeRange pass their corners through ordered, so first is the top-left corner, which overlaps
 * relies on.
 */
#include "platform/xlsx/cell_ref.h"

#include <algorithm>
#include <cctype>

namespace platform::xlsx {

std::string columnName(int columnIndex) {
  if (columnIndex < 0) {
    return {};
  }
  std::string name;
  // Bijective base 26: there is no zero digit, so step down by one per letter.
  for (int n = columnIndex + 1; n > 0; n = (n - 1) / 26) {
    // Example: index 27 gives n = 28. (28 - 1) % 26 = 1 gives 'B', then n = 27 / 26 = 1. (1 - 1) %
    // 26 = 0 gives 'A', so the name is "AB".
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

std::string cellName(int columnIndex, int row) { return columnName(columnIndex) + std::to_string(row); }

std::optional<int> parseColumnName(const std::string& name) {
  // Three letters reach at most "ZZZ" (index 18277), so the length bound keeps value small, and
  // the range check below refuses anything past kMaxColumnIndex.
  if (name.empty() || name.size() > 3) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    if (c < 'A' || c > 'Z') {
      return std::nullopt;
    }
    value = value * 26 + (c - 'A' + 1);
  }
  if (value - 1 > kMaxColumnIndex) {
    return std::nullopt;
  }
  return value - 1;
}

std::optional<CellRef> parseCellName(const std::string& name) {
  size_t pos = 0;
  if (pos < name.size() && name[pos] == '$') {
    ++pos;
  }
  size_t letters = pos;
  while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters]))) {
    ++letters;
  }
  auto column = parseColumnName(name.substr(pos, letters - pos));
  if (!column) {
    return std::nullopt;
  }
  pos = letters;
  if (pos < name.size() && name[pos] == '$') {
    ++pos;
  }
  // A leading zero, or more than seven digits, is refused before the loop. This keeps row small
  // and rejects "A0" and "A01".
  if (pos >= name.size() || name.size() - pos > 7 || name[pos] == '0') {
    return std::nullopt;
  }
  long row = 0;
  for (; pos < name.size(); ++pos) {
    if (name[pos] < '0' || name[pos] > '9') {
      return std::nullopt;
    }
    row = row * 10 + (name[pos] - '0');
  }
  if (row < 1 || row > kMaxRow) {
    return std::nullopt;
  }
  return CellRef{*column, static_cast<int>(row)};
}

static CellRange ordered(CellRef a, CellRef b) {
  return CellRange{{std::min(a.column, b.column), std::min(a.row, b.row)},
                   {std::max(a.column, b.column), std::max(a.row, b.row)}};
}

std::optional<CellRange> parseRange(const std::string& text) {
  auto colon = text.find(':');
  if (colon == std::string::npos) {
    auto cell = parseCellName(text);
    if (!cell) {
      return std::nullopt;
    }
    return CellRange{*cell, *cell};
  }
  return makeRange(text.substr(0, colon), text.substr(colon + 1));
}

std::optional<CellRange> makeRange(const std::string& firstCell, const std::string& lastCell) {
  auto a = parseCellName(firstCell);
  auto b = parseCellName(lastCell);
  if (!a || !b) {
    return std::nullopt;
  }
  return ordered(*a, *b);
}

bool CellRange::overlaps(const CellRange& other) const {
  // Two rectangles share a cell when they overlap on both axes. With ordered corners, each axis
  // needs two comparisons: A1:B2 and B2:C3 share B2.
  return first.column <= other.last.column && other.first.column <= last.column && first.row <= other.last.row &&
         other.first.row <= last.row;
}

std::string CellRange::text() const {
  std::string a = cellName(first.column, first.row);
  if (first == last) {
    return a;
  }
  return a + ":" + cellName(last.column, last.row);
}

}  // namespace platform::xlsx
