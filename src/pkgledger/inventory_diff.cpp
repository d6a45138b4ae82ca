/*
 * Compares two inventories source by source and renders the result as text, JSON or a workbook.
 * diffInventories walks the union of source names in std::set order and builds each SourceChange
 * from set differences of licence terms, binaries and dependency sources. It classifies the change
 * by platform::compareVersions and only counts sources where nothing changed. The three renderers
 * share kindWord and the ListColumn tables, so a column added to a table shows up in every form,
 * in the table's order.
 */
#include "pkgledger/inventory_diff.h"

#include <algorithm>
#include <iterator>

#include "platform/json_encoder.h"
#include "platform/text.h"
#include "platform/version_compare.h"
#include "platform/xlsx/cell_ref.h"

namespace {

// Both inputs are sorted sets, as std::set_difference requires. The result holds the items of from
// that are missing from without, in byte order.
std::vector<std::string> difference(const std::set<std::string>& from, const std::set<std::string>& without) {
  std::vector<std::string> items;
  std::set_difference(from.begin(), from.end(), without.begin(), without.end(), std::back_inserter(items));
  return items;
}

// A side the source is missing from arrives as an empty source. For an added source, every item
// therefore counts as added and oldVersion stays empty.
SourceChange compare(const std::string& name, const InventorySource& older, const InventorySource& newer) {
  SourceChange change;
  change.name = name;
  change.oldVersion = older.version;
  change.newVersion = newer.version;
  change.licensesAdded = difference(newer.licenseTerms, older.licenseTerms);
  change.licensesRemoved = difference(older.licenseTerms, newer.licenseTerms);
  // The maintainers are recorded only when they differ, so equal strings on both sides, even empty
  // ones, mean no maintainer change.
  if (older.maintainer != newer.maintainer) {
    change.oldMaintainer = older.maintainer;
    change.newMaintainer = newer.maintainer;
  }
  change.binariesAdded = difference(newer.binaries, older.binaries);
  change.binariesRemoved = difference(older.binaries, newer.binaries);
  change.dependencySourcesAdded = difference(newer.dependencySources, older.dependencySources);
  change.dependencySourcesRemoved = difference(older.dependencySources, newer.dependencySources);
  return change;
}

// Versions are not checked here; diffInventories combines this test with its own version test to
// find unchanged sources.
bool changedBesidesVersion(const SourceChange& change) {
  return !change.licensesAdded.empty() || !change.licensesRemoved.empty() ||
         change.oldMaintainer != change.newMaintainer || !change.binariesAdded.empty() ||
         !change.binariesRemoved.empty() || !change.dependencySourcesAdded.empty() ||
         !change.dependencySourcesRemoved.empty();
}

const char* kindWord(SourceChangeKind kind) {
  switch (kind) {
  case SourceChangeKind::Add:
    return "Add";
  case SourceChangeKind::Delete:
    return "Delete";
  case SourceChangeKind::Upgrade:
    return "Upgrade";
  case SourceChangeKind::Downgrade:
    return "Downgrade";
  case SourceChangeKind::Change:
    break;
  }
  return "Change";
}

// Only upgrades and downgrades show both versions, as in "Upgrade foo 1.0 -> 1.1". Change shows
// only the new version, which compares equal to the old one.
std::string headLine(const SourceChange& change) {
  std::string line = std::string(kindWord(change.kind)) + " " + change.name + " ";
  switch (change.kind) {
  case SourceChangeKind::Add:
    return line + change.newVersion;
  case SourceChangeKind::Delete:
    return line + change.oldVersion;
  case SourceChangeKind::Change:
    return line + change.newVersion;
  case SourceChangeKind::Upgrade:
  case SourceChangeKind::Downgrade:
    break;
  }
  return line + change.oldVersion + " -> " + change.newVersion;
}

// The kinds of change a row holds, with their headings.
struct ListColumn {
  const char* heading;
  const char* key;
  // A pointer to member that selects the column's list from a SourceChange. heading is used in the
  // text lines and the workbook header, key as the JSON key.
  std::vector<std::string> SourceChange::*items;
};
// Licence columns come before the maintainer column and package columns after it, in the text,
// JSON and workbook alike.
constexpr ListColumn kLicenseColumns[] = {
    {"licences added", "LicensesAdded", &SourceChange::licensesAdded},
    {"licences removed", "LicensesRemoved", &SourceChange::licensesRemoved},
};
constexpr ListColumn kPackageColumns[] = {
    {"binaries added", "BinariesAdded", &SourceChange::binariesAdded},
    {"binaries removed", "BinariesRemoved", &SourceChange::binariesRemoved},
    {"dependency sources added", "DependsSourceAdded", &SourceChange::dependencySourcesAdded},
    {"dependency sources removed", "DependsSourceRemoved", &SourceChange::dependencySourcesRemoved},
};

// Empty when the maintainers are equal, which is the case whenever compare saw no maintainer
// change.
std::string maintainerChange(const SourceChange& change) {
  return change.oldMaintainer == change.newMaintainer ? std::string()
                                                      : change.oldMaintainer + " -> " + change.newMaintainer;
}

}  // namespace

InventoryDiff diffInventories(const Inventory& older, const Inventory& newer) {
  // Stands in for the side a source is missing from. It is static, so the reference handed to
  // compare outlives the call.
  static const InventorySource kNone;
  InventoryDiff diff;
  // Putting the names of both sides into one std::set merges duplicates and gives the byte order
  // in which the changes are listed.
  std::set<std::string> names;
  for (const auto& [name, source] : older) {
    names.insert(name);
  }
  for (const auto& [name, source] : newer) {
    names.insert(name);
  }
  for (const std::string& name : names) {
    const auto before = older.find(name);
    const auto after = newer.find(name);
    SourceChange change =
        compare(name, before == older.end() ? kNone : before->second, after == newer.end() ? kNone : after->second);
    if (before == older.end()) {
      change.kind = SourceChangeKind::Add;
    } else if (after == newer.end()) {
      change.kind = SourceChangeKind::Delete;
    } else {
      // A positive result means the new version sorts after the old one, a negative one the
      // reverse.
      const int order = platform::compareVersions(change.newVersion, change.oldVersion);
      change.kind = order > 0   ? SourceChangeKind::Upgrade
                    : order < 0 ? SourceChangeKind::Downgrade
                                : SourceChangeKind::Change;
      // Versions can compare equal while differing as text. Such a source is still kept as a
      // Change, so both the ordering test and the text comparison are needed before a source
      // counts as unchanged.
      if (change.kind == SourceChangeKind::Change && change.oldVersion == change.newVersion &&
          !changedBesidesVersion(change)) {
        ++diff.unchanged;
        // Unchanged sources are only counted, never stored in changes.
        continue;
      }
    }
    diff.changes.push_back(std::move(change));
  }
  return diff;
}

std::string diffText(const InventoryDiff& diff) {
  std::string text;
  // Indexed by the numeric value of SourceChangeKind, so the summary below relies on the
  // enumeration's order: Add, Delete, Upgrade, Downgrade, Change.
  std::size_t counts[5] = {};
  for (const SourceChange& change : diff.changes) {
    ++counts[static_cast<std::size_t>(change.kind)];
    text += headLine(change) + "\n";
    // Writes an indented "heading: a, b" line only for a list that has items.
    const auto listLine = [&text, &change](const ListColumn& column) {
      if (!(change.*column.items).empty()) {
        text += "    " + std::string(column.heading) + ": " + platform::join(change.*column.items, ", ") + "\n";
      }
    };
    std::for_each(std::begin(kLicenseColumns), std::end(kLicenseColumns), listLine);
    if (const std::string maintainer = maintainerChange(change); !maintainer.empty()) {
      text += "    maintainer: " + maintainer + "\n";
    }
    std::for_each(std::begin(kPackageColumns), std::end(kPackageColumns), listLine);
  }
  // The total counts every compared source, listed or not. For example, 3 changes and 10 unchanged
  // sources give "13 sources".
  text += std::to_string(diff.changes.size() + diff.unchanged) + " sources: " + std::to_string(counts[0]) + " added, " +
          std::to_string(counts[1]) + " deleted, " + std::to_string(counts[2]) + " upgraded, " +
          std::to_string(counts[3]) + " downgraded, " + std::to_string(counts[4]) + " changed, " +
          std::to_string(diff.unchanged) + " unchanged\n";
  return text;
}

std::string diffJson(const InventoryDiff& diff) {
  platform::JsonWriter json;
  json.beginArray();
  for (const SourceChange& change : diff.changes) {
    json.beginObject();
    json.key("Source");
    json.string(change.name);
    json.key("Change");
    json.string(kindWord(change.kind));
    json.key("OldVersion");
    json.string(change.oldVersion);
    json.key("NewVersion");
    json.string(change.newVersion);
    // Every key is written for every change, empty lists included, so all objects have the same
    // shape.
    for (const ListColumn& column : kLicenseColumns) {
      json.key(column.key);
      json.stringArray(change.*column.items, false);
    }
    json.key("OldMaintainer");
    json.string(change.oldMaintainer);
    json.key("NewMaintainer");
    json.string(change.newMaintainer);
    for (const ListColumn& column : kPackageColumns) {
      json.key(column.key);
      json.stringArray(change.*column.items, false);
    }
    json.endObject();
  }
  json.endArray();
  return json.text() + "\n";
}

platform::Result<platform::xlsx::Workbook> diffWorkbook(const InventoryDiff& diff) {
  constexpr const char* kSheet = "diff";
  platform::xlsx::Workbook workbook = platform::xlsx::Workbook::create();
  if (auto added = workbook.addSheet(kSheet); !added) {
    return tl::unexpected(added.error());
  }
  // The default Sheet1 is removed only after "diff" has been added, which leaves "diff" as the
  // workbook's sheet.
  workbook.deleteSheet("Sheet1");
  // The header row is built from the same tables as the data rows, so each heading sits above its
  // column.
  std::vector<std::vector<std::string>> rows{{"source", "change", "old version", "new version"}};
  for (const ListColumn& column : kLicenseColumns) {
    rows.front().emplace_back(column.heading);
  }
  rows.front().emplace_back("maintainer");
  for (const ListColumn& column : kPackageColumns) {
    rows.front().emplace_back(column.heading);
  }
  for (const SourceChange& change : diff.changes) {
    std::vector<std::string> row{change.name, kindWord(change.kind), change.oldVersion, change.newVersion};
    for (const ListColumn& column : kLicenseColumns) {
      row.push_back(platform::join(change.*column.items, ", "));
    }
    row.push_back(maintainerChange(change));
    for (const ListColumn& column : kPackageColumns) {
      row.push_back(platform::join(change.*column.items, ", "));
    }
    rows.push_back(std::move(row));
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // Columns are passed from 0 and rows from 1, so rows[0], the header, lands on the sheet's
      // first row.
      const std::string cell = platform::xlsx::cellName(static_cast<int>(c), static_cast<int>(r + 1));
      if (auto set = workbook.setCellText(kSheet, cell, rows[r][c]); !set) {
        // The first cell that cannot be set ends the build with that error, and the partly filled
        // workbook is discarded.
        return tl::unexpected(set.error());
      }
    }
  }
  return workbook;
}
