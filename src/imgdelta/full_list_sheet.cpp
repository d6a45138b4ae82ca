/*
 * Writes the full-list sheet: the sheet is deleted and made anew, a title row spans every block,
 * and each architecture in the map gets a block of two or four columns. Its packages fill rows
 * from 4 down, all through one SheetWriter that lays out the columns once at the end.
 */
#include "imgdelta/full_list_sheet.h"

#include <iostream>
#include <vector>

#include "imgdelta/sheet_layout.h"
#include "imgdelta/sheet_writer.h"

void setPkgAll(platform::xlsx::Workbook& workbook, const ArchMap& archMap, bool withDetail) {
  const std::string sheet = kFullListSheet;
  std::vector<std::string> headers = {"软件包", "版本"};
  if (withDetail) {
    headers.insert(headers.end(), {"源码包", "Installed-Size(KB)"});
  }
  const int width = static_cast<int>(headers.size());
  // Deleting first drops the previous run's rows, so a shorter list leaves no stale ones behind.
  workbook.deleteSheet(sheet);
  (void)workbook.addSheet(sheet);
  int style = createSheetStyle(workbook);
  // The title spans every block: with detail and two architectures, it runs from column 0 to
  // 4*2-1=7.
  setCellTitle(workbook, sheet, "A1", cellAt(width * static_cast<int>(archMap.size()) - 1, 1), sheet, style);
  SheetWriter writer(workbook, sheet);
  int block = 0;
  for (const auto& [arch, packages] : archMap) {
    // Blocks sit side by side in the map's key order: with width 2, the second architecture starts
    // at column 2.
    int first = width * block++;
    setCellTitle(workbook, sheet, cellAt(first, 2), cellAt(first + width - 1, 2), arch, style);
    for (int i = 0; i < width; ++i) {
      writer.header(first + i, 3, headers[static_cast<std::size_t>(i)], style);
    }
    int row = 4;
    for (const auto& [name, info] : packages) {
      writer.text(first, row, name);
      writer.text(first + 1, row, info.version);
      if (withDetail) {
        writer.text(first + 2, row, info.source);
        writer.text(first + 3, row, info.install_size);
      }
      ++row;
    }
  }
  writer.layOut();
  std::cout << sheet << " finish\n";
}
