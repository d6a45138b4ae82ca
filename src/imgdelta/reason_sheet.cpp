#include "imgdelta/reason_sheet.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "imgdelta/change_blocks.h"
#include "imgdelta/rename_sheet.h"
#include "imgdelta/sheet_layout.h"
#include "imgdelta/sheet_writer.h"
#include "platform/text.h"

namespace {

using KindAndName = std::pair<std::string, std::string>;

struct ReasonEntry {
  std::vector<std::string> archs;  // in the order of the change sheet's blocks
  std::set<std::string> versions;
};

// What reviewers wrote for one kind and package, gathered over all its rows.
struct Reviewed {
  std::string versions;              // column C of its first row
  std::vector<std::string> reasons;  // the distinct texts of column E, in row order
};

struct ReviewedRows {
  std::map<KindAndName, Reviewed> byKey;
  std::vector<KindAndName> order;  // keys in the order of their first row
};

// Reads every row of the old reason sheet that holds a reason, down to its last
// row: reviewers insert blank rows and move rows about.
platform::Result<ReviewedRows> readReviewedRows(platform::xlsx::Workbook& workbook) {
  ReviewedRows reviewed;
  const std::string sheet = kReasonSheet;
  if (!workbook.hasSheet(sheet)) {
    return reviewed;
  }
  auto lastRow = workbook.lastRow(sheet);
  if (!lastRow) {
    return tl::unexpected(sheetReadError(sheet, lastRow.error()));
  }
  for (int row = 3; row <= *lastRow; ++row) {
    auto reason = readCell(workbook, sheet, 4, row);
    if (!reason) {
      return tl::unexpected(reason.error());
    }
    if (reason->empty()) {
      continue;
    }
    std::string cells[3];  // kind, name, versions
    for (int column = 0; column < 3; ++column) {
      auto text = readCell(workbook, sheet, column, row);
      if (!text) {
        return tl::unexpected(text.error());
      }
      cells[column] = std::move(*text);
    }
    KindAndName key{cells[0], cells[1]};
    auto [found, isNew] = reviewed.byKey.try_emplace(key, Reviewed{cells[2], {}});
    if (isNew) {
      reviewed.order.push_back(key);
    }
    auto& reasons = found->second.reasons;
    if (std::find(reasons.begin(), reasons.end(), *reason) == reasons.end()) {
      reasons.push_back(*reason);
    }
  }
  return reviewed;
}

// The architectures' packages that the rename sheet pairs: their additions and
// removals are reviewed once, on the rename's own row.
using ArchAndName = std::pair<std::string, std::string>;

// Reads the additions and removals of every block of the change sheet, up to the
// first block without an architecture, leaving out the paired packages.
platform::Result<std::map<KindAndName, ReasonEntry>> readChangeSheet(platform::xlsx::Workbook& workbook,
                                                                     const std::set<ArchAndName>& paired) {
  std::map<KindAndName, ReasonEntry> entries;
  const std::string sheet = kChangeSheet;
  auto blocks = readChangeBlocks(workbook);
  if (!blocks) {
    return tl::unexpected(blocks.error());
  }
  for (const auto& block : *blocks) {
    if (block.arch.empty()) {
      break;
    }
    // A block lists its additions and removals first, so the first other kind ends them.
    for (int row = 4;; ++row) {
      auto kind = readCell(workbook, sheet, block.first, row);
      if (!kind) {
        return tl::unexpected(kind.error());
      }
      if (*kind != "Add" && *kind != "Delete") {
        break;
      }
      auto name = readCell(workbook, sheet, block.first + 1, row);
      if (!name) {
        return tl::unexpected(name.error());
      }
      auto version = readCell(workbook, sheet, block.first + 2, row);
      if (!version) {
        return tl::unexpected(version.error());
      }
      if (paired.count({block.arch, *name}) != 0) {
        continue;
      }
      auto& entry = entries[{*kind, *name}];
      entry.archs.push_back(block.arch);
      entry.versions.insert(*version);
    }
  }
  return entries;
}

// The rename rows to write, by ("Rename", "old -> new"), and what they pair.
struct Renames {
  std::map<KindAndName, ReasonEntry> entries;
  std::set<ArchAndName> paired;
  std::map<KindAndName, KindAndName> sides;  // ("Delete", old) and ("Add", new) to the rename's key
};

platform::Result<Renames> readRenames(platform::xlsx::Workbook& workbook) {
  auto blocks = readRenameBlocks(workbook);
  if (!blocks) {
    return tl::unexpected(blocks.error());
  }
  Renames renames;
  for (const auto& [arch, pairs] : *blocks) {
    for (const auto& pair : pairs) {
      KindAndName key{kRenameKind, pair.oldName + " -> " + pair.newName};
      auto& entry = renames.entries[key];
      entry.archs.push_back(arch);
      entry.versions.insert(pair.oldVersion + " -> " + pair.newVersion);
      renames.paired.insert({arch, pair.oldName});
      renames.paired.insert({arch, pair.newName});
      renames.sides.try_emplace({"Delete", pair.oldName}, key);
      renames.sides.try_emplace({"Add", pair.newName}, key);
    }
  }
  return renames;
}

// A reason written on the addition or removal of a package that is now seen
// as renamed goes with the rename.
void carryReasonsToRenames(ReviewedRows& reviewed, const Renames& renames,
                           const std::map<KindAndName, ReasonEntry>& entries) {
  for (const auto& key : reviewed.order) {
    auto side = renames.sides.find(key);
    if (entries.count(key) != 0 || side == renames.sides.end()) {
      continue;
    }
    auto& target = reviewed.byKey[side->second].reasons;
    for (const auto& reason : reviewed.byKey[key].reasons) {
      if (std::find(target.begin(), target.end(), reason) == target.end()) {
        target.push_back(reason);
      }
    }
  }
}

// Writes the rows below the headers: the listed changes by kind, then the
// reasons whose change is gone.
void writeReasonRows(SheetWriter& writer, const std::map<KindAndName, ReasonEntry>& entries, ReviewedRows& reviewed,
                     const Renames& renames) {
  auto reasonsOf = [&](const KindAndName& key) {
    auto found = reviewed.byKey.find(key);
    return found == reviewed.byKey.end() ? std::string() : platform::join(found->second.reasons, "\n");
  };
  int row = 3;
  for (const char* kind : {"Add", "Delete", kRenameKind}) {
    for (const auto& [key, entry] : entries) {
      if (key.first != kind) {
        continue;
      }
      writer.text(0, row, key.first);
      writer.text(1, row, key.second);
      writer.text(2, row, platform::join(entry.versions, "\n"));
      writer.text(3, row, platform::join(entry.archs, ","));
      writer.text(4, row, reasonsOf(key));
      ++row;
    }
  }
  // Reasons whose change is gone stay, below the listed changes, for reviewers to settle.
  for (const auto& key : reviewed.order) {
    if (entries.count(key) != 0 || renames.sides.count(key) != 0) {
      continue;
    }
    writer.text(0, row, key.first);
    writer.text(1, row, key.second);
    writer.text(2, row, reviewed.byKey[key].versions);
    writer.text(3, row, kNoLongerListed);
    writer.text(4, row, reasonsOf(key));
    ++row;
  }
}

}  // namespace

platform::Result<void> writeReasonSheet(platform::xlsx::Workbook& workbook, const std::string& xlsxName) {
  const std::string sheet = kReasonSheet;
  // Everything is read before the old sheet goes, so a sheet that cannot be read
  // stops the run with nothing lost.
  auto reviewed = readReviewedRows(workbook);
  if (!reviewed) {
    return tl::unexpected(reviewed.error());
  }
  const bool hasChangeSheet = workbook.hasSheet(kChangeSheet);
  auto renames = readRenames(workbook);
  if (!renames) {
    return tl::unexpected(renames.error());
  }
  std::map<KindAndName, ReasonEntry> entries;
  if (hasChangeSheet) {
    auto read = readChangeSheet(workbook, renames->paired);
    if (!read) {
      return tl::unexpected(read.error());
    }
    entries = std::move(*read);
  }
  carryReasonsToRenames(*reviewed, *renames, entries);
  entries.merge(renames->entries);

  workbook.deleteSheet(sheet);
  (void)workbook.addSheet(sheet);
  int style = createSheetStyle(workbook);
  setCellTitle(workbook, sheet, "A1", "E1", kReasonTitle, style);
  SheetWriter writer(workbook, sheet);
  const char* headers[] = {"变更类型", "包名", "版本", "架构", "备注"};
  for (int i = 0; i < 5; ++i) {
    writer.header(i, 2, headers[i], style);
  }
  if (!hasChangeSheet) {
    std::cout << kChangeSheet << " not found in " << xlsxName << "\n";
  }
  writeReasonRows(writer, entries, *reviewed, *renames);
  writer.layOut();
  if (hasChangeSheet) {
    std::cout << sheet << " finish\n";
  }
  return {};
}
