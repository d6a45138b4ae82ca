#include "imgdelta/sheet_layout.h"

int createSheetStyle(platform::xlsx::Workbook& workbook) {
  return workbook.createStyle({"FF7F24", platform::xlsx::HorizontalAlignment::Center});
}

void setCellTitle(platform::xlsx::Workbook& workbook, const std::string& sheet, const std::string& firstCell,
                  const std::string& lastCell, const std::string& text, int style) {
  // The results of the writing operations are not used: a sheet is written as far as it goes.
  if (firstCell != lastCell) {
    (void)workbook.mergeCells(sheet, firstCell + ":" + lastCell);
  }
  (void)workbook.setCellText(sheet, firstCell, text);
  (void)workbook.setCellStyle(sheet, firstCell, lastCell, style);
}

std::string cellAt(int column, int row) { return platform::xlsx::cellName(column, row); }

std::string cellValue(platform::xlsx::Workbook& workbook, const std::string& sheet, int column, int row) {
  auto text = workbook.cellText(sheet, cellAt(column, row));
  return text ? *text : std::string();
}
