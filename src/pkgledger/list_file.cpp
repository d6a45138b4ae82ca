/*
 * Turns list-file text into lines: readFile reads the whole file through the platform and hands
 * its text to splitListLines, passing a read error on unchanged.
 */
#include "pkgledger/list_file.h"

#include "platform/file_util.h"

std::vector<std::string> splitListLines(std::string_view content) {
  // Dropping every trailing line feed first keeps a final newline from adding an empty last line,
  // so "a\nb\n\n" gives {"a", "b"}.
  while (!content.empty() && content.back() == '\n') {
    content.remove_suffix(1);
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(content.substr(start));
      return lines;
    }
    lines.emplace_back(content.substr(start, end - start));
    start = end + 1;
  }
}

platform::Result<std::vector<std::string>> readFile(const std::string& path) {
  auto content = platform::readWholeFile(path);
  if (!content) {
    return tl::unexpected(content.error());
  }
  return splitListLines(*content);
}
