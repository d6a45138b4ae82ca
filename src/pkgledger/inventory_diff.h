#pragma once

#include <string>
#include <vector>

#include "pkgledger/inventory_read.h"
#include "platform/result.h"
#include "platform/xlsx/workbook.h"

enum class SourceChangeKind { Add, Delete, Upgrade, Downgrade, Change };

// What changed for one source package between two inventories. Each "added"
// and "removed" is a set difference in byte order, a source of one side only
// standing against an empty one; the maintainers are set only when they differ.
struct SourceChange {
  std::string name;
  SourceChangeKind kind = SourceChangeKind::Change;
  std::string oldVersion;
  std::string newVersion;
  std::vector<std::string> licensesAdded;
  std::vector<std::string> licensesRemoved;
  std::string oldMaintainer;
  std::string newMaintainer;
  std::vector<std::string> binariesAdded;
  std::vector<std::string> binariesRemoved;
  std::vector<std::string> dependencySourcesAdded;
  std::vector<std::string> dependencySourcesRemoved;
};

// The changes between two inventories, one per source that differs in
// anything compared, in byte order of the names, with the number of sources
// compared that did not change.
struct InventoryDiff {
  std::vector<SourceChange> changes;
  std::size_t unchanged = 0;
};

// Compares two inventories: a source of the new one only is added, of the old
// one only deleted; one of both is upgraded or downgraded by dpkg's version
// order, and changed when its versions are equal but anything else differs.
[[nodiscard]] InventoryDiff diffInventories(const Inventory& older, const Inventory& newer);

// Returns the diff as text: per change "Upgrade NAME OLD -> NEW" ("Add NAME
// NEW", "Delete NAME OLD", "Downgrade …", "Change NAME VERSION") and one
// indented line per kind of change that has items, then a count line.
[[nodiscard]] std::string diffText(const InventoryDiff& diff);

// Returns the changes as one JSON array of objects, one per change, every
// key always present, lists as arrays (empty ones too); a line feed at the end.
[[nodiscard]] std::string diffJson(const InventoryDiff& diff);

// Builds a workbook with one sheet, "diff": a header row, then one row per
// change and one column per kind of change, lists as items joined by ", ".
[[nodiscard]] platform::Result<platform::xlsx::Workbook> diffWorkbook(const InventoryDiff& diff);
