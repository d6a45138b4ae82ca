/*
 * Text helpers over byte strings: splitting at separators, into words and into lines, trimming,
 * ASCII case folding and hex digits. splitLines is built on splitAt. splitWords reads UTF-8
 * through decodeUtf8, so multi-byte spaces separate words while malformed bytes stay inside them.
 */
#include "platform/text.h"

#include "platform/utf8.h"

namespace platform {

std::vector<std::string> splitAt(std::string_view text, char separator) {
  return splitAt(text, std::string_view(&separator, 1));
}

std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
  if (separator.empty()) {
    return {std::string(text)};
  }
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Each search resumes just past the previous separator, so overlapping matches are not counted:
  // "aaa" split at "aa" gives "" and "a".
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    std::size_t length = decodeUtf8(text, at, c);
    // Only a decoded code point can count as a space; for a malformed byte c stays 0.
    const bool space = length != 0 && isUnicodeSpace(c);
    if (length == 0) {
      length = 1;  // an invalid byte is part of a word
    }
    if (space) {
      if (inWord) {
        words.push_back(word);
        word.clear();
        inWord = false;
      }
    } else {
      // The original bytes are copied rather than re-encoded, so a word keeps its invalid bytes as
      // they came.
      word.append(text.substr(at, length));
      inWord = true;
    }
    at += length;
  }
  if (inWord) {
    words.push_back(word);
  }
  return words;
}

std::vector<std::string> splitLines(std::string_view text, LastPiece last) {
  std::vector<std::string> lines = splitAt(text, '\n');
  // splitAt returns at least one piece, so lines is never empty here; with DropIfEmpty, "" gives
  // one empty piece, which is then dropped, leaving nothing.
  if (last == LastPiece::DropUnterminated || (last == LastPiece::DropIfEmpty && lines.back().empty())) {
    lines.pop_back();
  }
  return lines;
}

std::string_view trimCharacters(std::string_view text, std::string_view set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) {
    return {};
  }
  // Once first is found, find_last_not_of also finds a character, so the length is at least one: "
  // ab " with set " " gives first 2 and last 3, so the length is 2.
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

std::string trimBlanks(std::string_view text) { return std::string(trimCharacters(text, " ")); }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') {
      x = static_cast<char>(x - 'A' + 'a');
    }
    if (y >= 'A' && y <= 'Z') {
      y = static_cast<char>(y - 'A' + 'a');
    }
    if (x != y) {
      return false;
    }
  }
  return true;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

std::string listText(const std::vector<std::string>& items) { return "[" + join(items, " ") + "]"; }

}  // namespace platform
