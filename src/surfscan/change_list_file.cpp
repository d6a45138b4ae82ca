#include "surfscan/change_list_file.h"

#include "platform/contained_file.h"
#include "platform/logger.h"
#include "platform/text.h"

namespace {

// Far beyond any real list of upgrades, far below what memory holds.
constexpr std::size_t kChangeListLimit = 256 * 1024 * 1024;

}  // namespace

platform::Result<std::string> readChangeList(const std::string& path) {
  platform::Result<std::string> content = platform::readRegularFile(path, kChangeListLimit);
  if (!content) {
    platform::logLine(content.error().message);
  }
  return content;
}

std::vector<std::string> changeListLines(const std::string& content) {
  std::vector<std::string> lines = platform::splitLines(content, platform::LastPiece::Keep);
  for (std::string& line : lines) {
    if (line.ends_with('\r')) {
      line.pop_back();
    }
  }
  return lines;
}

std::optional<ChangeListEntry> changeListEntry(const std::string& line) {
  const std::vector<std::string> words = platform::splitWords(line);
  if (words.empty() || words[0] != "Upgrade") {
    return std::nullopt;
  }
  if (words.size() == 5) {
    return ChangeListEntry{words[1], words[2], words[1], words[4]};
  }
  // A renamed package: both names must be there, so the arrow is what tells
  // the two sides apart.
  if (words.size() == 6 && words[3] == "->") {
    return ChangeListEntry{words[1], words[2], words[4], words[5]};
  }
  return std::nullopt;
}

std::vector<ChangeListEntry> changeListEntries(const std::string& content) {
  std::vector<ChangeListEntry> entries;
  for (const std::string& line : changeListLines(content)) {
    if (std::optional<ChangeListEntry> entry = changeListEntry(line)) {
      entries.push_back(std::move(*entry));
    }
  }
  return entries;
}
