#include "imgdelta/reason_sheet.h"

#include <iostream>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "imgdelta/sheet_layout.h"
#include "platform/text.h"

namespace {

using KindAndName = std::pair<std::string, std::string>;

struct ReasonEntry {
  std::vector<std::string> archs;  // in the order of the change sheet's blocks
  std::set<std::string> versions;
};

std::map<KindAndName, std::string> readReviewerReasons(platform::xlsx::Workbook& workbook) {
  std::map<KindAndName, std::string> reasons;
  if (!workbook.hasSheet(kReasonSheet)) {
    return reasons;
  }
  for (int row = 3;; ++row) {
    auto kind = cellValue(workbook, kReasonSheet, 0, row);
    if (kind.empty()) {
      break;
    }
    auto reason = cellValue(workbook, kReasonSheet, 4, row);
    if (!reason.empty()) {
      reasons[{kind, cellValue(workbook, kReasonSheet, 1, row)}] = reason;
    }
  }
  return reasons;
}

std::map<KindAndName, ReasonEntry> readChangeSheet(platform::xlsx::Workbook& workbook, int width) {
  std::map<KindAndName, ReasonEntry> entries;
  for (int first = 0;; first += width) {
    auto arch = cellValue(workbook, kChangeSheet, first, 2);
    if (arch.empty()) {
      break;
    }
    // A block lists its additions and removals first, so the first other kind ends them.
    for (int row = 4;; ++row) {
      auto kind = cellValue(workbook, kChangeSheet, first, row);
      if (kind != "Add" && kind != "Delete") {
        break;
      }
      auto& entry = entries[{kind, cellValue(workbook, kChangeSheet, first + 1, row)}];
      entry.archs.push_back(arch);
      entry.versions.insert(cellValue(workbook, kChangeSheet, first + 2, row));
    }
  }
  return entries;
}

}  // namespace

void setPkgUpdateDesc(platform::xlsx::Workbook& workbook, bool withDetail, const std::string& xlsxName) {
  const std::string sheet = kReasonSheet;
  auto reasons = readReviewerReasons(workbook);
  workbook.deleteSheet(sheet);
  (void)workbook.addSheet(sheet);
  int style = createSheetStyle(workbook);
  setCellTitle(workbook, sheet, "A1", "E1", kReasonTitle, style);
  const char* headers[] = {"变更类型", "包名", "版本", "架构", "备注"};
  for (int i = 0; i < 5; ++i) {
    setCellTitle(workbook, sheet, cellAt(i, 2), cellAt(i, 2), headers[i], style);
  }
  if (!workbook.hasSheet(kChangeSheet)) {
    std::cout << kChangeSheet << " not found in " << xlsxName << "\n";
    return;
  }
  auto entries = readChangeSheet(workbook, withDetail ? 5 : 3);
  int row = 3;
  for (const char* kind : {"Add", "Delete"}) {
    for (const auto& [key, entry] : entries) {
      if (key.first != kind) {
        continue;
      }
      (void)workbook.setCellText(sheet, cellAt(0, row), key.first);
      (void)workbook.setCellText(sheet, cellAt(1, row), key.second);
      (void)workbook.setCellText(sheet, cellAt(2, row), platform::join(entry.versions, "\n"));
      (void)workbook.setCellText(sheet, cellAt(3, row), platform::join(entry.archs, ","));
      if (auto reason = reasons.find(key); reason != reasons.end()) {
        (void)workbook.setCellText(sheet, cellAt(4, row), reason->second);
      }
      ++row;
    }
  }
  std::cout << sheet << " finish\n";
}
