#include "imgdelta/changelog_sheet.h"

#include "imgdelta/arch_block.h"
#include "imgdelta/sheet_layout.h"
#include "platform/text.h"

namespace {

const std::vector<std::string> kHeaders = {"源码包",   "旧版本", "新版本",     "条目数",
                                           "紧急程度", "CVE",    "关闭的缺陷", "变更摘要"};

}  // namespace

std::vector<std::string> changelogCells(const ChangelogRow& row) {
  std::vector<std::string> cells = {row.source, row.oldVersion, row.newVersion};
  if (!row.digest) {
    cells.insert(cells.end(), {"", "", "", "", row.problem});
    return cells;
  }
  const ChangelogDigest& digest = *row.digest;
  const std::string text = row.problem.empty() ? digest.text : "（" + row.problem + "）\n" + digest.text;
  cells.insert(cells.end(), {std::to_string(digest.entryCount), digest.urgency, platform::join(digest.cves, " "),
                             platform::join(digest.bugs, " "), text});
  return cells;
}

platform::Result<void> writeChangelogBlock(platform::xlsx::Workbook& workbook, const std::string& arch,
                                           const std::vector<ChangelogRow>& rows) {
  std::vector<std::vector<std::string>> cells;
  for (const ChangelogRow& row : rows) {
    cells.push_back(changelogCells(row));
  }
  return writeArchBlock(workbook, kChangelogSheet, arch, kHeaders, cells);
}
