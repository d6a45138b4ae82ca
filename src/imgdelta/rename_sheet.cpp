/*
 * Writes and reads the rename sheet, where each architecture's rename pairs form one block of
 * seven columns and the blocks sit side by side. writeRenameBlock turns each pair into a row for
 * writeArchBlock. readRenameBlocks walks the blocks from the left by the architecture cell at row
 * 2 and reads pair rows from row 4 down.
 */
#include "imgdelta/rename_sheet.h"

#include "imgdelta/arch_block.h"
#include "imgdelta/sheet_layout.h"

namespace {

const std::vector<std::string> kHeaders = {"旧包名", "旧版本", "新包名", "新版本", "源码包", "关联方式", "版本变化"};
const int kWidth = static_cast<int>(kHeaders.size());

std::vector<std::string> cellsOf(const RenamePair& pair) {
  return {pair.oldName, pair.oldVersion, pair.newName, pair.newVersion, pair.source, pair.link, pair.change};
}

}  // namespace

platform::Result<void> writeRenameBlock(platform::xlsx::Workbook& workbook, const std::string& arch,
                                        const std::vector<RenamePair>& pairs) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& pair : pairs) {
    rows.push_back(cellsOf(pair));
  }
  return writeArchBlock(workbook, kRenameSheet, arch, kHeaders, rows);
}

platform::Result<std::vector<std::pair<std::string, std::vector<RenamePair>>>> readRenameBlocks(
    platform::xlsx::Workbook& workbook) {
  std::vector<std::pair<std::string, std::vector<RenamePair>>> blocks;
  const std::string sheet = kRenameSheet;
  if (!workbook.hasSheet(sheet)) {
    return blocks;
  }
  // Each block starts kWidth columns after the one before, and the first block with an empty
  // architecture cell ends the sheet.
  for (int first = 0;; first += kWidth) {
    auto arch = readCell(workbook, sheet, first, 2);
    if (!arch) {
      return tl::unexpected(arch.error());
    }
    if (arch->empty()) {
      return blocks;
    }
    std::vector<RenamePair> pairs;
    for (int row = 4;; ++row) {
      std::vector<std::string> cells;
      for (int i = 0; i < kWidth; ++i) {
        auto text = readCell(workbook, sheet, first + i, row);
        if (!text) {
          return tl::unexpected(text.error());
        }
        cells.push_back(std::move(*text));
      }
      // All seven cells are read first; an empty old name ends this block's rows.
      if (cells[0].empty()) {
        break;
      }
      pairs.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
    blocks.emplace_back(std::move(*arch), std::move(pairs));
  }
}
