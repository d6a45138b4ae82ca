/*
 * Turns a dependency-style field value into package names. A folded value's lines are trimmed,
 * blank ones dropped and the rest joined with single spaces. The result is split at ", " and then
 * at "| ", and each piece is cut to its first word. removeDuplicateElement keeps the first
 * occurrence of each name, using a hash set of the names already seen.
 */
#include "pkgledger/data_split.h"

#include <unordered_set>

#include "platform/text.h"

namespace {

void appendFirstWordUnlessBlank(std::vector<std::string>& names, std::string_view item) {
  // Only a piece that is exactly one blank is dropped. An empty piece, or one starting with a
  // blank, still adds an empty name, because firstWord returns the text before the first blank.
  if (item != " ") {
    names.emplace_back(firstWord(item));
  }
}

}  // namespace

std::string_view firstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

std::vector<std::string> dataSplit(std::string_view folded) {
  // A folded field continues on the next line: "a, b,\nc" is "a, b, c".
  std::string value(folded);
  if (value.find('\n') != std::string::npos) {
    std::vector<std::string> lines;
    for (const std::string& line : platform::splitAt(folded, '\n')) {
      if (const std::string_view text = platform::trimCharacters(line, " \t"); !text.empty()) {
        lines.emplace_back(text);
      }
    }
    value = platform::join(lines, " ");
  }
  // Without ", " the whole value is one item and its "| " alternatives are not split: "a | b"
  // yields just "a".
  if (value.find(", ") == std::string::npos) {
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
    // insert reports true only for a text's first occurrence, so later copies are skipped and the
    // first-seen order is kept.
    if (seen.insert(text).second) {
      distinct.push_back(text);
    }
  }
  return distinct;
}
