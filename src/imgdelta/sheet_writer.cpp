#include "imgdelta/sheet_writer.h"

#include <utility>

#include "imgdelta/sheet_layout.h"

SheetWriter::SheetWriter(platform::xlsx::Workbook& workbook, std::string sheet)
    : m_workbook(workbook), m_sheet(std::move(sheet)) {}

void SheetWriter::text(int column, int row, const std::string& text) {
  // The results of the writing operations are not used: a sheet is written as far as it goes.
  (void)m_workbook.setCellText(m_sheet, cellAt(column, row), text);
  m_fit.cell(column, row, text);
}

void SheetWriter::header(int column, int row, const std::string& text, int style) {
  setCellTitle(m_workbook, m_sheet, cellAt(column, row), cellAt(column, row), text, style);
  measure(column, text);
}

void SheetWriter::measure(int column, const std::string& text) { m_fit.measure(column, text); }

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

void SheetWriter::layOut(const platform::xlsx::SheetHeader& header) {
  // The results of the writing operations are not used: a sheet is laid out as far as it goes.
  (void)m_fit.apply(m_workbook, m_sheet, header);
}
