/*
 * Rebuilds the same-source sheet from scratch: it is deleted and re-added, titled across row 1,
 * given headers in row 2, then filled from row 3 with one row per package name in sorted order.
 * Every architecture's packages are first folded into a name-keyed map of sources and
 * per-architecture versions, from which sameSourceRemarks derives each row's remark.
 */
#include "imgdelta/same_source_sheet.h"

#include <iostream>
#include <set>

#include "imgdelta/sheet_layout.h"
#include "imgdelta/sheet_writer.h"
#include "platform/text.h"

namespace {

struct PackageAcrossArchs {
  std::set<std::string> sources;
  std::map<std::string, std::string> versionsByArch;
};

}  // namespace

std::string sameSourceRemarks(const std::string& name, const std::map<std::string, std::string>& versionsByArch,
                              std::size_t archCount) {
  std::set<std::string> versions;
  for (const auto& [arch, version] : versionsByArch) {
    versions.insert(version);
  }
  std::string remarks;
  // Several distinct versions across architectures; a single architecture, or equal versions
  // everywhere, gives no mark.
  if (versions.size() > 1) {
    remarks = "版本不唯一";
  }
  std::string second;
  if (name.starts_with("linux-image") || name.starts_with("linux-headers")) {
    second = "内核";
  } else if (versionsByArch.size() == 1 && name.find(versionsByArch.begin()->first) != std::string::npos) {
    second = "架构专有";
  } else if (versionsByArch.size() < archCount) {
    second = "架构不全";
  }
  if (!second.empty()) {
    remarks += (remarks.empty() ? "" : "|") + second;
  }
  return remarks;
}

void writeSameSourceSheet(platform::xlsx::Workbook& workbook, const ArchMap& archMap) {
  const std::string sheet = kSameSourceSheet;
  int style = createSheetStyle(workbook);
  workbook.deleteSheet(sheet);
  (void)workbook.addSheet(sheet);
  const int archCount = static_cast<int>(archMap.size());
  // Columns are 0 name, 1 source, then one per architecture in map order, then remarks: with three
  // architectures, remarks is column 5.
  const int remarksColumn = archCount + 2;
  setCellTitle(workbook, sheet, "A1", cellAt(remarksColumn, 1), sheet, style);
  SheetWriter writer(workbook, sheet);
  writer.header(0, 2, "包名", style);
  writer.header(1, 2, "源码名", style);
  int column = 2;
  for (const auto& [arch, packages] : archMap) {
    writer.header(column, 2, arch, style);
    ++column;
  }
  writer.header(remarksColumn, 2, "备注", style);

  std::map<std::string, PackageAcrossArchs> packagesByName;
  for (const auto& [arch, packages] : archMap) {
    for (const auto& [name, info] : packages) {
      auto& across = packagesByName[name];
      // One name may have different sources in different images; the set keeps each once, sorted,
      // for the joined cell.
      across.sources.insert(info.source);
      across.versionsByArch[arch] = info.version;
    }
  }
  int row = 3;
  for (const auto& [name, across] : packagesByName) {
    writer.text(0, row, name);
    writer.text(1, row, platform::join(across.sources, ", "));
    column = 2;
    for (const auto& [arch, packages] : archMap) {
      auto found = across.versionsByArch.find(arch);
      writer.text(column++, row, found == across.versionsByArch.end() ? "" : found->second);
    }
    writer.text(remarksColumn, row, sameSourceRemarks(name, across.versionsByArch, archMap.size()));
    ++row;
  }
  writer.layOut();
  std::cout << sheet << " finish\n";
}
