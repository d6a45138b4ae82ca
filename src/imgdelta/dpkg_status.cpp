#include "imgdelta/dpkg_status.h"

#include <utility>
#include <vector>

#include "platform/text.h"

namespace {

bool isInstalled(const std::string& status) {
  return status == "install ok installed" || status == "hold ok installed";
}

}  // namespace

PkgRelations relationFields(const std::vector<std::string>& lines, std::size_t first) {
  PkgRelations relations;
  std::string* field = nullptr;
  for (std::size_t i = first; i < lines.size() && !lines[i].empty(); ++i) {
    const auto& line = lines[i];
    if (line[0] == ' ' || line[0] == '\t') {
      // A folded field goes on in its continuation lines.
      if (field != nullptr) {
        *field += line;
      }
      continue;
    }
    field = nullptr;
    for (auto [prefix, target] : {std::pair{"Provides:", &relations.provides},
                                  std::pair{"Replaces:", &relations.replaces}, std::pair{"Breaks:", &relations.breaks}}) {
      if (line.starts_with(prefix)) {
        field = target;
        *field = line.substr(std::string_view{prefix}.size());
      }
    }
  }
  return relations;
}

std::string fieldWord(const std::string& line) {
  auto words = platform::splitAt(line, ' ');
  return words.size() >= 2 ? words[1] : "";
}

void addStatusEntries(const std::string& content, PkgMap& map) {
  const std::string packagePrefix = "Package: ";
  const std::string statusPrefix = "Status: ";
  auto lines = platform::splitLines(content, platform::LastPiece::Keep);
  std::size_t i = 0;
  while (true) {
    while (i < lines.size() && !lines[i].starts_with(packagePrefix)) {
      ++i;
    }
    if (i == lines.size()) {
      return;
    }
    const auto recordStart = i;
    auto name = fieldWord(lines[i]);
    std::string status, version, size, source = name;
    int recognised = 0;
    // Reading stops at the empty line, the end, or once the four fields are known.
    for (; i < lines.size() && !lines[i].empty() && recognised < 4; ++i) {
      const auto& line = lines[i];
      if (line.starts_with(statusPrefix)) {
        status = line.substr(statusPrefix.size());
      } else if (line.starts_with("Version: ")) {
        version = fieldWord(line);
      } else if (line.starts_with("Source: ")) {
        source = fieldWord(line);
      } else if (line.starts_with("Installed-Size: ")) {
        size = fieldWord(line);
      } else {
        continue;
      }
      ++recognised;
    }
    if (isInstalled(status)) {
      map[name] = PkgInfo{source, version, size, relationFields(lines, recordStart)};
    }
  }
}
