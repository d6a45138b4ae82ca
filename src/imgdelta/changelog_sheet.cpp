/*
 * Turns changelog rows into sheet cells and writes them as one architecture's block. changelogRows
 * maps each ChangelogRow to one or more eight-cell rows. writeChangelogBlock concatenates those
 * rows in input order and hands them, with the headers, to writeArchBlock.
 */
#include "imgdelta/changelog_sheet.h"

#include "imgdelta/arch_block.h"
#include "imgdelta/sheet_layout.h"
#include "platform/text.h"
#include "platform/xlsx/sheet_fit.h"

namespace {

// The eight headers line up with the eight cells that changelogRows puts in every row, so a column
// added here must be added there too.
const std::vector<std::string> kHeaders = {"源码包",   "旧版本", "新版本",     "条目数",
                                           "紧急程度", "CVE",    "关闭的缺陷", "变更摘要"};

}  // namespace

std::vector<std::vector<std::string>> changelogRows(const ChangelogRow& row) {
  std::vector<std::string> cells = {row.source, row.oldVersion, row.newVersion};
  // Without a digest, the problem goes into the last (summary) column, and the count, urgency, CVE
  // and bug cells stay empty.
  if (!row.digest) {
    cells.insert(cells.end(), {"", "", "", "", row.problem});
    return {cells};
  }
  const ChangelogDigest& digest = *row.digest;
  // For incomplete entries the problem comes first, in full-width parentheses on its own line, so
  // it reads above the entries themselves.
  const std::string text = row.problem.empty() ? digest.text : "（" + row.problem + "）\n" + digest.text;
  // The text is cut into pieces that each fit one row. The first piece fills the main row, and
  // each further piece gets a row of its own.
  const std::vector<std::string> pieces = platform::xlsx::rowSizedPieces(text);
  cells.insert(cells.end(), {std::to_string(digest.entryCount), digest.urgency, platform::join(digest.cves, " "),
                             platform::join(digest.bugs, " "), pieces.front()});
  std::vector<std::vector<std::string>> rows = {cells};
  // Continuation rows carry only the source, the versions and their piece of text, leaving the
  // count, urgency, CVE and bug cells empty.
  for (std::size_t piece = 1; piece < pieces.size(); ++piece) {
    rows.push_back({row.source, row.oldVersion, row.newVersion, "", "", "", "", pieces[piece]});
  }
  return rows;
}

platform::Result<void> writeChangelogBlock(platform::xlsx::Workbook& workbook, const std::string& arch,
                                           const std::vector<ChangelogRow>& rows) {
  std::vector<std::vector<std::string>> cells;
  for (const ChangelogRow& row : rows) {
    for (std::vector<std::string>& sheetRow : changelogRows(row)) {
      cells.push_back(std::move(sheetRow));
    }
  }
  return writeArchBlock(workbook, kChangelogSheet, arch, kHeaders, cells);
}
