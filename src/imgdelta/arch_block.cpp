/*
 * Writes one architecture's block of columns into a sheet through a SheetWriter. It finds the
 * architecture's block or the first free one by reading row 2, writes the title and headers only
 * for a new block, and fills rows from row 4 down. It then clears leftover rows, merges the A1
 * title and lays the columns out.
 */
#include "imgdelta/arch_block.h"

#include "imgdelta/sheet_layout.h"
#include "imgdelta/sheet_writer.h"

platform::Result<void> writeArchBlock(platform::xlsx::Workbook& workbook, const std::string& sheet,
                                      const std::string& arch, const std::vector<std::string>& headers,
                                      const std::vector<std::vector<std::string>>& rows) {
  const int width = static_cast<int>(headers.size());
  const int style = createSheetStyle(workbook);
  if (!workbook.hasSheet(sheet)) {
    (void)workbook.addSheet(sheet);
  }
  // The scan has no upper bound and stops at the first block whose row-2 cell is empty or names
  // arch. With width 4 and two other architectures in columns 0 to 7, it reads columns 0, 4 and 8
  // and settles on block 2 at column 8.
  int block = 0;
  bool isNew = false;
  for (;; ++block) {
    auto name = readCell(workbook, sheet, width * block, 2);
    if (!name) {
      return tl::unexpected(name.error());
    }
    if (name->empty() || *name == arch) {
      isNew = name->empty();
      break;
    }
  }
  const int first = width * block;
  SheetWriter writer(workbook, sheet);
  if (isNew) {
    setCellTitle(workbook, sheet, cellAt(first, 2), cellAt(first + width - 1, 2), arch, style);
  }
  for (int i = 0; i < width; ++i) {
    if (isNew) {
      writer.header(first + i, 3, headers[static_cast<std::size_t>(i)], style);
    } else {
      writer.measure(first + i, headers[static_cast<std::size_t>(i)]);
    }
  }
  int row = 4;
  for (const auto& cells : rows) {
    for (int i = 0; i < width; ++i) {
      writer.text(first + i, row, cells[static_cast<std::size_t>(i)]);
    }
    ++row;
  }
  if (auto cleared = writer.clearRowsBelow(first, width, row); !cleared) {
    return cleared;
  }
  setCellTitle(workbook, sheet, "A1", cellAt(first + width - 1, 1), sheet, style);
  writer.layOut();
  return {};
}
