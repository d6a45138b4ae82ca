#include "imgdelta/rename_sheet.h"

#include "imgdelta/sheet_layout.h"
#include "imgdelta/sheet_writer.h"

namespace {

const std::vector<std::string> kHeaders = {"旧包名", "旧版本", "新包名", "新版本", "源码包", "关联方式", "版本变化"};
const int kWidth = static_cast<int>(kHeaders.size());

std::vector<std::string> cellsOf(const RenamePair& pair) {
  return {pair.oldName, pair.oldVersion, pair.newName, pair.newVersion, pair.source, pair.link, pair.change};
}

}  // namespace

platform::Result<void> writeRenameBlock(platform::xlsx::Workbook& workbook, const std::string& arch,
                                        const std::vector<RenamePair>& pairs) {
  const std::string sheet = kRenameSheet;
  int style = createSheetStyle(workbook);
  if (!workbook.hasSheet(sheet)) {
    (void)workbook.addSheet(sheet);
  }
  int block = 0;
  bool isNew = false;
  for (;; ++block) {
    auto name = readCell(workbook, sheet, kWidth * block, 2);
    if (!name) {
      return tl::unexpected(name.error());
    }
    if (name->empty() || *name == arch) {
      isNew = name->empty();
      break;
    }
  }
  const int first = kWidth * block;
  SheetWriter writer(workbook, sheet);
  if (isNew) {
    setCellTitle(workbook, sheet, cellAt(first, 2), cellAt(first + kWidth - 1, 2), arch, style);
  }
  for (int i = 0; i < kWidth; ++i) {
    if (isNew) {
      writer.header(first + i, 3, kHeaders[i], style);
    } else {
      writer.measure(first + i, kHeaders[i]);
    }
  }
  int row = 4;
  for (const auto& pair : pairs) {
    auto cells = cellsOf(pair);
    for (int i = 0; i < kWidth; ++i) {
      writer.text(first + i, row, cells[i]);
    }
    ++row;
  }
  if (auto cleared = writer.clearRowsBelow(first, kWidth, row); !cleared) {
    return cleared;
  }
  setCellTitle(workbook, sheet, "A1", cellAt(first + kWidth - 1, 1), sheet, style);
  writer.layOut({3, false});
  return {};
}

platform::Result<std::vector<std::pair<std::string, std::vector<RenamePair>>>> readRenameBlocks(
    platform::xlsx::Workbook& workbook) {
  std::vector<std::pair<std::string, std::vector<RenamePair>>> blocks;
  const std::string sheet = kRenameSheet;
  if (!workbook.hasSheet(sheet)) {
    return blocks;
  }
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
      if (cells[0].empty()) {
        break;
      }
      pairs.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
    blocks.emplace_back(std::move(*arch), std::move(pairs));
  }
}
