#include "imgdelta/reason_sheet.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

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

// Returns the first column, at or after from, where a block of the change sheet
// starts, or -1 when none follows. A run puts block c at column c times its block
// width (3, or 5 with detail), so runs with both settings may leave a gap before
// a block; the next block is the nearer of the two places that names an architecture.
platform::Result<int> nextBlock(platform::xlsx::Workbook& workbook, int from) {
  int candidates[] = {(from + 2) / 3 * 3, (from + 4) / 5 * 5};
  std::sort(std::begin(candidates), std::end(candidates));
  for (int first : candidates) {
    auto arch = readCell(workbook, kChangeSheet, first, 2);
    if (!arch) {
      return tl::unexpected(arch.error());
    }
    if (!arch->empty()) {
      return first;
    }
  }
  return -1;
}

// Reads the additions and removals of every block of the change sheet. A block's
// width comes from its own headers, so a run with another detail setting than the
// runs that wrote the sheet still finds every block.
platform::Result<std::map<KindAndName, ReasonEntry>> readChangeSheet(platform::xlsx::Workbook& workbook) {
  std::map<KindAndName, ReasonEntry> entries;
  const std::string sheet = kChangeSheet;
  for (int from = 0;;) {
    auto first = nextBlock(workbook, from);
    if (!first) {
      return tl::unexpected(first.error());
    }
    if (*first < 0) {
      break;
    }
    auto arch = readCell(workbook, sheet, *first, 2);
    auto detailHeader = readCell(workbook, sheet, *first + 3, 3);
    if (!arch || !detailHeader) {
      return tl::unexpected(arch ? detailHeader.error() : arch.error());
    }
    from = *first + (*detailHeader == "源码包" ? 5 : 3);
    // A block lists its additions and removals first, so the first other kind ends them.
    for (int row = 4;; ++row) {
      auto kind = readCell(workbook, sheet, *first, row);
      if (!kind) {
        return tl::unexpected(kind.error());
      }
      if (*kind != "Add" && *kind != "Delete") {
        break;
      }
      auto name = readCell(workbook, sheet, *first + 1, row);
      if (!name) {
        return tl::unexpected(name.error());
      }
      auto version = readCell(workbook, sheet, *first + 2, row);
      if (!version) {
        return tl::unexpected(version.error());
      }
      auto& entry = entries[{*kind, *name}];
      entry.archs.push_back(*arch);
      entry.versions.insert(*version);
    }
  }
  return entries;
}

}  // namespace

platform::Result<void> setPkgUpdateDesc(platform::xlsx::Workbook& workbook, const std::string& xlsxName) {
  const std::string sheet = kReasonSheet;
  // Everything is read before the old sheet goes, so a sheet that cannot be read
  // stops the run with nothing lost.
  auto reviewed = readReviewedRows(workbook);
  if (!reviewed) {
    return tl::unexpected(reviewed.error());
  }
  const bool hasChangeSheet = workbook.hasSheet(kChangeSheet);
  std::map<KindAndName, ReasonEntry> entries;
  if (hasChangeSheet) {
    auto read = readChangeSheet(workbook);
    if (!read) {
      return tl::unexpected(read.error());
    }
    entries = std::move(*read);
  }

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

  auto reasonsOf = [&](const KindAndName& key) {
    auto found = reviewed->byKey.find(key);
    return found == reviewed->byKey.end() ? std::string() : platform::join(found->second.reasons, "\n");
  };
  int row = 3;
  for (const char* kind : {"Add", "Delete"}) {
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
  for (const auto& key : reviewed->order) {
    if (entries.count(key) != 0) {
      continue;
    }
    writer.text(0, row, key.first);
    writer.text(1, row, key.second);
    writer.text(2, row, reviewed->byKey[key].versions);
    writer.text(3, row, kNoLongerListed);
    writer.text(4, row, reasonsOf(key));
    ++row;
  }
  writer.layOut();
  if (hasChangeSheet) {
    std::cout << sheet << " finish\n";
  }
  return {};
}
