#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

// Reads the change list the user named: a regular file of at most 256 MiB.
// Anything else (a FIFO, a device, a directory, a larger file) is refused
// without blocking; the reason, naming the file, goes on a logger line and in
// the error.
[[nodiscard]] platform::Result<std::string> readChangeList(const std::string& path);

// Splits a change list at line feeds and removes one carriage return from the
// end of each line, so a list saved with CRLF line ends reads as any other.
std::vector<std::string> changeListLines(const std::string& content);

// One "Upgrade" line of a change list: the package under its old and its new
// name (the same name unless the line renames it), the versions exactly as written.
struct ChangeListEntry {
  std::string oldName;
  std::string oldVersion;
  std::string newName;
  std::string newVersion;

  // Tells whether the line names the package differently on its two sides.
  [[nodiscard]] bool renamed() const { return oldName != newName; }
  bool operator==(const ChangeListEntry&) const = default;
};

// Returns the entry of one change-list line, split at runs of white space
// (blanks, tabs, other Unicode spaces): "Upgrade name old ARROW new" (the
// arrow word unchecked) or "Upgrade old-name old -> new-name new". The first
// word is "Upgrade", case-sensitive; any other line is no entry.
std::optional<ChangeListEntry> changeListEntry(const std::string& line);

// Returns the entries of a change list's lines, in file order, duplicates kept.
std::vector<ChangeListEntry> changeListEntries(const std::string& content);
