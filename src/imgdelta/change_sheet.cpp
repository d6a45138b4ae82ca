/*
 * Diffs two images and writes the result as one architecture's block in the change sheet.
 * writeChangeSheet builds the package maps, pairs renames and merges rename and CVE remarks, then
 * calls writeChangeBlock and afterwards the rename and changelog writers. writeChangeBlock finds
 * the block with readChangeBlocks and writes it in place through writeBlock. When the width
 * differs, rebuildSheet reads every other block back with readBlock and lays all blocks out again
 * side by side. Both paths end by merging the A1 title and calling layOut on the writer.
 */
#include "imgdelta/change_sheet.h"

#include <iostream>
#include <vector>

#include "imgdelta/change_blocks.h"
#include "imgdelta/changelog_sheet.h"
#include "imgdelta/iso_pkg_map.h"
#include "imgdelta/rename_sheet.h"
#include "imgdelta/sheet_layout.h"
#include "imgdelta/sheet_writer.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A block to write: its architecture, headers and data rows (one text per column).
struct BlockContent {
  std::string arch;
  std::vector<std::string> headers;
  Rows rows;
};

// Rows follow the order of changeKinds, then the order of each kind's entries. entry[0] fills the
// version column, and with detail entry[1] and entry[2] fill the source and size columns. A
// missing remark gives an empty last cell, so every row has as many cells as changeBlockHeaders
// gives headers.
Rows changeRows(const ChangeMap& changes, bool withDetail, const std::map<std::string, std::string>& remarks) {
  Rows rows;
  for (const auto& kind : changeKinds()) {
    for (const auto& [name, entry] : changes.at(kind)) {
      std::vector<std::string> row = {kind, name, entry[0]};
      if (withDetail) {
        row.insert(row.end(), {entry[1], entry[2]});
      }
      auto remark = remarks.find(name);
      row.push_back(remark == remarks.end() ? "" : remark->second);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Writes a block's rows from row 4 down; with isNew also its architecture and headers.
void writeBlock(platform::xlsx::Workbook& workbook, SheetWriter& writer, int first, const BlockContent& block,
                bool isNew, int style) {
  const std::string sheet = kChangeSheet;
  const int width = static_cast<int>(block.headers.size());
  // Only a new block gets its architecture merged over row 2 and its headers in row 3. An existing
  // block keeps those cells and only measures its headers.
  if (isNew) {
    setCellTitle(workbook, sheet, cellAt(first, 2), cellAt(first + width - 1, 2), block.arch, style);
  }
  for (int i = 0; i < width; ++i) {
    if (isNew) {
      writer.header(first + i, 3, block.headers[static_cast<std::size_t>(i)], style);
    } else {
      writer.measure(first + i, block.headers[static_cast<std::size_t>(i)]);
    }
  }
  // Rows are written without clearing anything below them; writeChangeBlock clears the leftovers,
  // and rebuildSheet starts from an empty sheet.
  int row = 4;
  for (const auto& cells : block.rows) {
    for (int i = 0; i < width; ++i) {
      writer.text(first + i, row, cells[static_cast<std::size_t>(i)]);
    }
    ++row;
  }
}

// Reads a block's headers and rows back, down to the first row without a kind.
platform::Result<BlockContent> readBlock(platform::xlsx::Workbook& workbook, const ChangeBlock& block) {
  BlockContent content{block.arch, {}, {}};
  // Row 3 is always taken as the headers. From row 4 on, the first row with an empty first (kind)
  // cell ends the block.
  for (int row = 3;; ++row) {
    std::vector<std::string> cells;
    for (int i = 0; i < block.width; ++i) {
      auto text = readCell(workbook, kChangeSheet, block.first + i, row);
      if (!text) {
        return tl::unexpected(text.error());
      }
      cells.push_back(std::move(*text));
    }
    if (row > 3 && cells[0].empty()) {
      return content;
    }
    if (row == 3) {
      content.headers = std::move(cells);
    } else {
      content.rows.push_back(std::move(cells));
    }
  }
}

// Lays the whole sheet out again, block after block, when the architecture's own
// block changes width (a workbook from before the remarks column, or another
// detail setting): writing it in place would overrun the block to its right.
platform::Result<int> rebuildSheet(platform::xlsx::Workbook& workbook, const std::vector<ChangeBlock>& blocks,
                                   std::size_t target, const BlockContent& replacement, int style) {
  // Every other block is read back before the sheet is deleted, because deletion loses their
  // cells. A read error returns before anything is deleted.
  std::vector<BlockContent> contents;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i == target) {
      contents.push_back(replacement);
      continue;
    }
    auto content = readBlock(workbook, blocks[i]);
    if (!content) {
      return tl::unexpected(content.error());
    }
    contents.push_back(std::move(*content));
  }
  const std::string sheet = kChangeSheet;
  workbook.deleteSheet(sheet);
  (void)workbook.addSheet(sheet);
  SheetWriter writer(workbook, sheet);
  // Blocks are packed with no gaps, each starting where the previous one ended. Widths 4, 6 and 4
  // start at columns 0, 4 and 10, and targetFirst records where the replaced block landed.
  int first = 0;
  int targetFirst = 0;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    targetFirst = i == target ? first : targetFirst;
    writeBlock(workbook, writer, first, contents[i], true, style);
    first += static_cast<int>(contents[i].headers.size());
  }
  const int width = static_cast<int>(replacement.headers.size());
  setCellTitle(workbook, sheet, "A1", cellAt(targetFirst + width - 1, 1), sheet, style);
  writer.layOut();
  // Block order is kept, so the replaced block's index stays target.
  return static_cast<int>(target);
}

}  // namespace

platform::Result<int> writeChangeBlock(platform::xlsx::Workbook& workbook, const std::string& arch,
                                       const ChangeMap& changes, bool withDetail,
                                       const std::map<std::string, std::string>& remarks) {
  const std::string sheet = kChangeSheet;
  const BlockContent content{arch, changeBlockHeaders(withDetail), changeRows(changes, withDetail, remarks)};
  const int width = static_cast<int>(content.headers.size());
  int style = createSheetStyle(workbook);
  // The blocks are read before the sheet may be added. With no sheet the list is empty, so the
  // block goes to column 0 as a new one.
  auto blocks = readChangeBlocks(workbook);
  if (!blocks) {
    return tl::unexpected(blocks.error());
  }
  if (!workbook.hasSheet(sheet)) {
    (void)workbook.addSheet(sheet);
  }

  // A block whose architecture cell is empty is free, even one written for the empty architecture.
  std::size_t block = 0;
  // The search stops at the first block that is free or names arch, whichever comes first.
  while (block < blocks->size() && !(*blocks)[block].arch.empty() && (*blocks)[block].arch != arch) {
    ++block;
  }
  const bool isNew = block == blocks->size() || (*blocks)[block].arch.empty();
  // A block whose width would change cannot be rewritten in place; for example, an old 4-column
  // block becomes 6 columns once detail is on.
  if (block < blocks->size() && (*blocks)[block].width != width) {
    return rebuildSheet(workbook, *blocks, block, content, style);
  }
  // With blocks at column 0 (width 4) and column 4 (width 6) and no match, the new block starts at
  // column 10.
  const int first = block < blocks->size() ? (*blocks)[block].first
                    : blocks->empty()      ? 0
                                           : blocks->back().first + blocks->back().width;
  SheetWriter writer(workbook, sheet);
  writeBlock(workbook, writer, first, content, isNew, style);

  // Clearing starts just below the new rows, inside the block's columns only. Three rows fill rows
  // 4 to 6, so clearing starts at row 7.
  if (auto cleared = writer.clearRowsBelow(first, width, 4 + static_cast<int>(content.rows.size())); !cleared) {
    return tl::unexpected(cleared.error());
  }

  setCellTitle(workbook, sheet, "A1", cellAt(first + width - 1, 1), sheet, style);
  writer.layOut();
  return static_cast<int>(block);
}

// A name that appears in several pairs keeps the remark of the last pair naming it, since later
// assignments overwrite earlier ones.
std::map<std::string, std::string> renameRemarks(const std::vector<RenamePair>& pairs) {
  std::map<std::string, std::string> remarks;
  for (const auto& pair : pairs) {
    remarks[pair.oldName] = "重命名为 " + pair.newName;
    remarks[pair.newName] = "由 " + pair.oldName + " 重命名";
  }
  return remarks;
}

bool writeChangeSheet(platform::xlsx::Workbook& workbook, const IsoImage& oldImage, const IsoImage& newImage,
                      const Settings& settings) {
  // Both maps are built before anything is written, so an unreadable image returns with the
  // workbook untouched.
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
  auto changes = isoPkgDiff(*oldMap, *newMap);
  auto pairs = findRenamePairs(changes, *oldMap, *newMap);
  auto remarks = renameRemarks(pairs);
  std::vector<ChangelogRow> changelogs;
  if (settings.changelog) {
    changelogs = gatherChangelogs(changes, pairs, *oldMap, *newMap, newImage, settings);
    for (const auto& [name, remark] : cveRemarks(changelogs)) {
      // A CVE remark is appended after any rename remark for the same name, separated by "|".
      auto& text = remarks[name];
      text = text.empty() ? remark : text + "|" + remark;
    }
  }
  // Without detail nothing can pair; an earlier detailed run's block is still cleared.
  const bool writesRenames = settings.withDetail || workbook.hasSheet(kRenameSheet);
  auto written = writeChangeBlock(workbook, oldImage.arch, changes, settings.withDetail, remarks);
  platform::Result<void> renamesWritten;
  // The rename block is attempted only after the change block succeeds, and the changelog block
  // only after both succeed.
  if (written && writesRenames) {
    renamesWritten = writeRenameBlock(workbook, oldImage.arch, pairs);
  }
  if (written && renamesWritten && settings.changelog) {
    // The changelog result reuses renamesWritten, so the single check below reports whichever
    // write failed.
    renamesWritten = writeChangelogBlock(workbook, oldImage.arch, changelogs);
  }
  if (!written || !renamesWritten) {
    reportUnreadableSheet(written ? renamesWritten.error() : written.error(), settings.xlsxName);
    return false;
  }
  // The finish lines are printed only once every attempted write has succeeded.
  std::cout << kChangeSheet << " " << oldImage.arch << " finish\n";
  if (writesRenames) {
    std::cout << kRenameSheet << " " << oldImage.arch << " finish\n";
  }
  if (settings.changelog) {
    std::cout << kChangelogSheet << " " << oldImage.arch << " finish\n";
  }
  return true;
}
