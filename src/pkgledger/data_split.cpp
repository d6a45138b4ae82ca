#include "pkgledger/data_split.h"

#include <unordered_set>

#include "pkgledger/field_lines.h"
#include "platform/text.h"

namespace {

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
  for (const std::string& item : platform::splitAt(value, ", ")) {
    if (item.find("| ") != std::string::npos) {
      for (const std::string& alternative : platform::splitAt(item, "| ")) {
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
