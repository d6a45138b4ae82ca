/*
 * Splits text into words at runs of white space, or into pieces at every blank or line feed
 * through one shared helper that keeps empty pieces.
 */
#include "imgdelta/text_words.h"

#include <cctype>

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    // The cast to unsigned char keeps bytes above 127 from reaching isspace as negative values.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
    }
    std::size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
    }
    // Trailing white space leaves an empty run, which is not kept, so "a b " gives "a" and "b".
    if (i > start) {
      words.emplace_back(text.substr(start, i - start));
    }
  }
  return words;
}

namespace {
std::vector<std::string> splitAt(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    auto at = text.find(separator, start);
    if (at == std::string_view::npos) {
      // Empty text, or text ending in the separator, still yields a last empty piece: "a " splits
      // into "a" and "".
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}
}  // namespace

std::vector<std::string> splitAtBlanks(std::string_view text) { return splitAt(text, ' '); }

std::vector<std::string> splitLines(std::string_view text) { return splitAt(text, '\n'); }
