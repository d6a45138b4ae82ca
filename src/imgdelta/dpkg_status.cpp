#include "imgdelta/dpkg_status.h"

#include <vector>

#include "imgdelta/text_words.h"

namespace {

std::string secondWord(const std::string& line) {
  auto words = splitAtBlanks(line);
  return words.size() >= 2 ? words[1] : "";
}

bool isInstalled(const std::string& status) {
  return status == "install ok installed" || status == "hold ok installed";
}

}  // namespace

void addStatusEntries(const std::string& content, PkgMap& map) {
  const std::string packagePrefix = "Package: ";
  const std::string statusPrefix = "Status: ";
  auto lines = splitLines(content);
  std::size_t i = 0;
  while (true) {
    while (i < lines.size() && !lines[i].starts_with(packagePrefix)) {
      ++i;
    }
    if (i == lines.size()) {
      return;
    }
    auto name = secondWord(lines[i]);
    std::string status, version, size, source = name;
    int recognised = 0;
    // Reading stops at the empty line, the end, or once the four fields are known.
    for (; i < lines.size() && !lines[i].empty() && recognised < 4; ++i) {
      const auto& line = lines[i];
      if (line.starts_with(statusPrefix)) {
        status = line.substr(statusPrefix.size());
      } else if (line.starts_with("Version: ")) {
        version = secondWord(line);
      } else if (line.starts_with("Source: ")) {
        source = secondWord(line);
      } else if (line.starts_with("Installed-Size: ")) {
        size = secondWord(line);
      } else {
        continue;
      }
      ++recognised;
    }
    if (isInstalled(status)) {
      map[name] = PkgInfo{source, version, size};
    }
  }
}
