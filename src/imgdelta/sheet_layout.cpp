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

platform::Error sheetReadError(const std::string& sheet, const platform::Error& error) {
  // The layer names the sheet in quotes before the reason; the message names it once.
  std::string reason = error.message;
  if (std::string quoted = "sheet \"" + sheet + "\": "; reason.starts_with(quoted)) {
    reason.erase(0, quoted.size());
  }
  return {"cannot read sheet " + sheet + ": " + reason};
}

platform::Result<std::string> readCell(platform::xlsx::Workbook& workbook, const std::string& sheet, int column,
                                       int row) {
  auto text = workbook.cellText(sheet, cellAt(column, row));
  if (!text) {
    return tl::unexpected(sheetReadError(sheet, text.error()));
  }
  return text;
}
