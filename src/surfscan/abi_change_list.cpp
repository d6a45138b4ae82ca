#include "surfscan/abi_change_list.h"

namespace {

std::vector<std::string> splitAll(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

std::vector<AbiCheckRequest> abiChangeListChecks(const std::string& content) {
  std::vector<AbiCheckRequest> checks;
  for (const std::string& line : splitAll(content, '\n')) {
    if (line.empty()) {
      continue;
    }
    const std::vector<std::string> words = splitAll(line, ' ');
    if (words.size() == 5 && words[0] == "Upgrade") {
      checks.push_back({words[1], words[2], words[4]});
    }
  }
  return checks;
}
