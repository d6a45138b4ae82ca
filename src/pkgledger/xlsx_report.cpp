/*
 * Flattens source records into a single-sheet workbook with one record per row, ten cells each,
 * and list fields joined into bracketed text by listCellText. The first cell write that fails ends
 * the build and returns that write's error.
 */
#include "pkgledger/xlsx_report.h"

namespace {
constexpr const char* kSheet = "Sheet1";
}

std::string listCellText(const std::vector<std::string>& items) {
  std::string text = "[";
  // Items are neither quoted nor escaped, so {"a b", "c"} gives "[a b c]", the same text as three
  // items would give; an empty list gives "[]".
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      text += ' ';
    }
    text += items[i];
  }
  return text + "]";
}

platform::Result<platform::xlsx::Workbook> buildWorkbook(const std::vector<sourceInfo>& records) {
  platform::xlsx::Workbook workbook = platform::xlsx::Workbook::create();
  int row = 0;
  for (const sourceInfo& record : records) {
    // The row is raised before it is used, so records get rows 1, 2, 3 and so on while columns
    // count from 0; an empty records vector leaves the sheet without cells.
    ++row;
    const std::string cells[] = {record.SourceName,
                                 record.Version,
                                 listCellText(record.Binary),
                                 record.Homepage,
                                 record.Maintainer,
                                 listCellText(record.BuildDepends),
                                 listCellText(record.BuildDependsIndep),
                                 listCellText(record.Depends),
                                 listCellText(record.DependsSource),
                                 listCellText(record.Licenses)};
    int column = 0;
    for (const std::string& text : cells) {
      if (auto set = workbook.setCellText(kSheet, platform::xlsx::cellName(column++, row), text); !set) {
        return tl::unexpected(set.error());
      }
    }
  }
  return workbook;
}
