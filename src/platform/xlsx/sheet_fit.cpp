#include "platform/xlsx/sheet_fit.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/xlsx/text_width.h"

namespace platform::xlsx {
namespace {

// Room around a text in a column, and the widest column: wider ones would hide
// their neighbours on a screen.
constexpr int kColumnPadding = 2;
constexpr int kMaxColumnWidth = 60;
constexpr int kMaxLinkedColumnWidth = 120;
// The height of one line of the default font, and the tallest row a program accepts.
constexpr double kLineHeight = 15;
constexpr double kMaxRowHeight = 409;

// Returns the first error of two steps, or success.
Result<void> firstError(Result<void> first, const Result<void>& second) { return first ? second : first; }

// Returns the lines a text's line takes when wrapped in a column with this much room.
int wrappedLines(std::string_view line, int room) { return std::max(1, (textWidth(line) + room - 1) / room); }

}  // namespace

std::vector<std::string> rowSizedPieces(std::string_view text) {
  const int room = kMaxColumnWidth - kColumnPadding;
  const int rowLines = static_cast<int>(kMaxRowHeight / kLineHeight);
  std::vector<std::string> pieces(1);
  int lines = 0;
  for (const std::string& line : splitLines(text, LastPiece::Keep)) {
    const int needed = wrappedLines(line, room);
    if (lines > 0 && lines + needed > rowLines) {
      pieces.emplace_back();
      lines = 0;
    }
    std::string& piece = pieces.back();
    piece += lines > 0 ? "\n" + line : line;
    lines += needed;
  }
  return pieces;
}

void SheetFit::cell(int column, int row, std::string_view text) {
  measure(column, text);
  m_lastRow = std::max(m_lastRow, row);
  // Only a text wider than any column may be, or one of several lines, can need
  // more than one line: every other column is at least as wide as its texts.
  if (text.find('\n') != std::string_view::npos || textWidth(text) > kMaxColumnWidth - kColumnPadding) {
    m_long.push_back({column, row, std::string(text)});
  }
}

void SheetFit::linkedCell(int column, int row, std::string_view text) {
  measure(column, text);
  m_lastRow = std::max(m_lastRow, row);
  int& widest = m_widestLinked[column];
  widest = std::max(widest, textWidth(text));
}

void SheetFit::measure(int column, std::string_view text) {
  int& widest = m_widest[column];
  widest = std::max(widest, textWidth(text));
}

int SheetFit::columnWidth(int column) const {
  auto found = m_widest.find(column);
  const int widest = found == m_widest.end() ? 0 : found->second;
  const auto linked = m_widestLinked.find(column);
  const int widestLinked = linked == m_widestLinked.end() ? 0 : linked->second;
  return std::max(std::min(widest + kColumnPadding, kMaxColumnWidth),
                  std::min(widestLinked + kColumnPadding, kMaxLinkedColumnWidth));
}

Result<void> SheetFit::wrapRows(Workbook& workbook, const std::string& sheet) const {
  std::map<int, int> linesByRow;
  for (const LongText& text : m_long) {
    const int room = std::max(1, columnWidth(text.column) - kColumnPadding);
    int lines = 0;
    for (const std::string& line : splitLines(text.text, LastPiece::Keep)) {
      lines += wrappedLines(line, room);
    }
    int& most = linesByRow[text.row];
    most = std::max(most, lines);
  }
  if (linesByRow.empty()) {
    return {};
  }
  const int wrapped = workbook.createStyle({"", HorizontalAlignment::General, VerticalAlignment::Top, true});
  const int firstColumn = m_widest.begin()->first;
  const int lastColumn = m_widest.rbegin()->first;
  Result<void> result;
  for (const auto& [row, lines] : linesByRow) {
    // The whole row goes to the top, so its other cells stand beside the first line.
    result = firstError(result,
                        workbook.setCellStyle(sheet, cellName(firstColumn, row), cellName(lastColumn, row), wrapped));
    result = firstError(result, workbook.setRowHeight(sheet, row, std::min(kMaxRowHeight, lines * kLineHeight)));
  }
  return result;
}

Result<void> SheetFit::apply(Workbook& workbook, const std::string& sheet, const SheetHeader& header) const {
  Result<void> result;
  for (const auto& [column, widest] : m_widest) {
    if (widest > 0) {
      result = firstError(result, workbook.setColumnWidth(sheet, columnName(column), columnWidth(column)));
    }
  }
  result = firstError(result, wrapRows(workbook, sheet));
  if (header.rows > 0) {
    result = firstError(result, workbook.freezeRows(sheet, header.rows));
  }
  if (header.autoFilter && header.rows > 0 && !m_widest.empty()) {
    const std::string range = cellName(m_widest.begin()->first, header.rows) + ":" +
                              cellName(m_widest.rbegin()->first, std::max(header.rows, m_lastRow));
    result = firstError(result, workbook.setAutoFilter(sheet, range));
  }
  return firstError(result, workbook.fitWidthOnLandscape(sheet, header.rows));
}

}  // namespace platform::xlsx
