#include "imgdelta/change_sheet.h"

#include <iostream>
#include <vector>

#include "imgdelta/iso_pkg_map.h"
#include "imgdelta/sheet_layout.h"
#include "imgdelta/sheet_writer.h"

platform::Result<int> writeChangeBlock(platform::xlsx::Workbook& workbook, const std::string& arch, ChangeMap changes,
                                       bool withDetail) {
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
    auto name = readCell(workbook, sheet, width * block, 2);
    if (!name) {
      return tl::unexpected(name.error());
    }
    // A block whose architecture cell is empty is free, even one written for the empty architecture.
    if (name->empty()) {
      isNew = true;
      break;
    }
    if (*name == arch) {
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
      writer.header(first + i, 3, headers[i], style);
    } else {
      writer.measure(first + i, headers[i]);
    }
  }

  int row = 4;
  for (const auto& kind : changeKinds()) {
    for (const auto& [name, entry] : changes[kind]) {
      writer.text(first, row, kind);
      writer.text(first + 1, row, name);
      writer.text(first + 2, row, entry[0]);
      if (withDetail) {
        writer.text(first + 3, row, entry[1]);
        writer.text(first + 4, row, entry[2]);
      }
      ++row;
    }
  }
  // A shorter list than last time leaves no stale rows behind.
  for (;; ++row) {
    auto kind = readCell(workbook, sheet, first, row);
    if (!kind) {
      return tl::unexpected(kind.error());
    }
    if (kind->empty()) {
      break;
    }
    for (int i = 0; i < width; ++i) {
      writer.text(first + i, row, "");
    }
  }

  setCellTitle(workbook, sheet, "A1", cellAt(first + width - 1, 1), sheet, style);
  writer.layOut();
  return block;
}

bool setPkgUpdate(platform::xlsx::Workbook& workbook, const IsoImage& oldImage, const IsoImage& newImage,
                  const Settings& settings) {
  auto oldMap = isoPkgMap(oldImage, settings);
  if (!oldMap) {
    reportUnreadableImage(oldMap.error());
    return false;
  }
  auto newMap = isoPkgMap(newImage, settings);
  if (!newMap) {
    reportUnreadableImage(newMap.error());
    return false;
  }
  auto written = writeChangeBlock(workbook, oldImage.arch, isoPkgDiff(*oldMap, *newMap), settings.withDetail);
  if (!written) {
    reportUnreadableSheet(written.error(), settings.xlsxName);
    return false;
  }
  std::cout << kChangeSheet << " " << oldImage.arch << " finish\n";
  return true;
}
