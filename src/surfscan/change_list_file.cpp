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
