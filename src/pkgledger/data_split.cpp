#include "pkgledger/data_split.h"

#include <unordered_set>

#include "pkgledger/field_lines.h"

namespace {

std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
}

void appendFirstWordUnlessBlank(std::vector<std::string>& names, std::string_view item) {
  if (item != " ") {
    names.emplace_back(firstWord(item));
  }
}

}  // namespace

std::vector<std::string> dataSplit(std::string_view value) {
  if (value.find(", ") == std::string_view::npos) {
    return {std::string(firstWord(value))};
  }
  std::vector<std::string> names;
  for (const std::string_view item : splitAt(value, ", ")) {
    if (item.find("| ") != std::string_view::npos) {
      for (const std::string_view alternative : splitAt(item, "| ")) {
        appendFirstWordUnlessBlank(names, alternative);
      }
    } else {
      appendFirstWordUnlessBlank(names, item);
    }
  }
  return names;
}

std::vector<std::string> removeDuplicateElement(const std::vector<std::string>& list) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> distinct;
  for (const std::string& text : list) {
    if (seen.insert(text).second) {
      distinct.push_back(text);
    }
  }
  return distinct;
}
