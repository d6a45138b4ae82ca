#include "imgdelta/sheet_writer.h"

#include <algorithm>
#include <utility>

#include "imgdelta/sheet_layout.h"
#include "platform/text.h"
#include "platform/xlsx/text_width.h"

namespace {

// Room around a text in a column, and the widest column: wider ones would hide
// their neighbours on a screen.
constexpr int kColumnPadding = 2;
constexpr int kMaxColumnWidth = 60;
// The height of one line of the default font, and the tallest row a program accepts.
constexpr double kLineHeight = 15;
constexpr double kMaxRowHeight = 409;

}  // namespace

SheetWriter::SheetWriter(platform::xlsx::Workbook& workbook, std::string sheet)
    : m_workbook(workbook), m_sheet(std::move(sheet)) {}

void SheetWriter::text(int column, int row, const std::string& text) {
  // The results of the writing operations are not used: a sheet is written as far as it goes.
  (void)m_workbook.setCellText(m_sheet, cellAt(column, row), text);
  measure(column, text);
  if (text.find('\n') != std::string::npos) {
    m_multiLine.emplace_back(column, row, text);
  }
}

void SheetWriter::header(int column, int row, const std::string& text, int style) {
  setCellTitle(m_workbook, m_sheet, cellAt(column, row), cellAt(column, row), text, style);
  measure(column, text);
}

void SheetWriter::measure(int column, const std::string& text) {
  int& widest = m_widest[column];
  widest = std::max(widest, platform::xlsx::textWidth(text));
}

int SheetWriter::columnWidth(int column) const {
  auto found = m_widest.find(column);
  int widest = found == m_widest.end() ? 0 : found->second;
  return std::min(widest + kColumnPadding, kMaxColumnWidth);
}

platform::Result<void> SheetWriter::clearRowsBelow(int first, int width, int row) {
  for (;; ++row) {
    auto firstCell = readCell(m_workbook, m_sheet, first, row);
    if (!firstCell) {
      return tl::unexpected(firstCell.error());
    }
    if (firstCell->empty()) {
      return {};
    }
    for (int i = 0; i < width; ++i) {
      text(first + i, row, "");
    }
  }
}

void SheetWriter::layOut() {
  for (const auto& [column, widest] : m_widest) {
    if (widest > 0) {
      (void)m_workbook.setColumnWidth(m_sheet, platform::xlsx::columnName(column), columnWidth(column));
    }
  }
  if (m_multiLine.empty()) {
    return;
  }
  // A multi-line cell without wrapping draws its lines over the rows above it.
  std::map<int, int> linesByRow;
  for (const auto& [column, row, text] : m_multiLine) {
    const int room = std::max(1, columnWidth(column) - kColumnPadding);
    int lines = 0;
    for (const auto& line : platform::splitLines(text, platform::LastPiece::Keep)) {
      lines += std::max(1, (platform::xlsx::textWidth(line) + room - 1) / room);
    }
    int& most = linesByRow[row];
    most = std::max(most, lines);
  }
  const int wrapped = m_workbook.createStyle(
      {"", platform::xlsx::HorizontalAlignment::General, platform::xlsx::VerticalAlignment::Top, true});
  const int firstColumn = m_widest.begin()->first;
  const int lastColumn = m_widest.rbegin()->first;
  for (const auto& [row, lines] : linesByRow) {
    // The whole row goes to the top, so its other cells stand beside the first line.
    (void)m_workbook.setCellStyle(m_sheet, cellAt(firstColumn, row), cellAt(lastColumn, row), wrapped);
    (void)m_workbook.setRowHeight(m_sheet, row, std::min(kMaxRowHeight, lines * kLineHeight));
  }
}
