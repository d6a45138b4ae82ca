#include "imgdelta/change_sheet.h"

#include <iostream>
#include <vector>

#include "imgdelta/iso_pkg_map.h"
#include "imgdelta/sheet_layout.h"

int writeChangeBlock(platform::xlsx::Workbook& workbook, const std::string& arch, ChangeMap changes, bool withDetail) {
  const std::string sheet = kChangeSheet;
  std::vector<std::string> headers = {"变更类型", "包名", "版本"};
  if (withDetail) {
    headers.insert(headers.end(), {"源码包", "大小变动(KB)"});
  }
  const int width = static_cast<int>(headers.size());
  int style = createSheetStyle(workbook);
  if (!workbook.hasSheet(sheet)) {
    (void)workbook.addSheet(sheet);
  }

  int block = 0;
  bool isNew = false;
  for (;; ++block) {
    auto name = cellValue(workbook, sheet, width * block, 2);
    // A block whose architecture cell is empty is free, even one written for the empty architecture.
    if (name.empty()) {
      isNew = true;
      break;
    }
    if (name == arch) {
      break;
    }
  }
  const int first = width * block;
  if (isNew) {
    setCellTitle(workbook, sheet, cellAt(first, 2), cellAt(first + width - 1, 2), arch, style);
    for (int i = 0; i < width; ++i) {
      setCellTitle(workbook, sheet, cellAt(first + i, 3), cellAt(first + i, 3), headers[i], style);
    }
  }

  int row = 4;
  for (const auto& kind : changeKinds()) {
    for (const auto& [name, entry] : changes[kind]) {
      (void)workbook.setCellText(sheet, cellAt(first, row), kind);
      (void)workbook.setCellText(sheet, cellAt(first + 1, row), name);
      (void)workbook.setCellText(sheet, cellAt(first + 2, row), entry[0]);
      if (withDetail) {
        (void)workbook.setCellText(sheet, cellAt(first + 3, row), entry[1]);
        (void)workbook.setCellText(sheet, cellAt(first + 4, row), entry[2]);
      }
      ++row;
    }
  }
  // A shorter list than last time leaves no stale rows behind.
  for (; !cellValue(workbook, sheet, first, row).empty(); ++row) {
    for (int i = 0; i < width; ++i) {
      (void)workbook.setCellText(sheet, cellAt(first + i, row), "");
    }
  }

  setCellTitle(workbook, sheet, "A1", cellAt(first + width - 1, 1), sheet, style);
  return block;
}

platform::Result<void> setPkgUpdate(platform::xlsx::Workbook& workbook, const IsoImage& oldImage,
                                    const IsoImage& newImage, const Settings& settings) {
  auto oldMap = isoPkgMap(oldImage, settings);
  if (!oldMap) {
    return tl::unexpected(oldMap.error());
  }
  auto newMap = isoPkgMap(newImage, settings);
  if (!newMap) {
    return tl::unexpected(newMap.error());
  }
  writeChangeBlock(workbook, oldImage.arch, isoPkgDiff(*oldMap, *newMap), settings.withDetail);
  std::cout << kChangeSheet << " " << oldImage.arch << " finish\n";
  return {};
}
