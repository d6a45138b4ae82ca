#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits text at every separator: n separators give n + 1 pieces, empty ones
// included, so "" gives one empty piece and "a," gives "a" and "".
std::vector<std::string> splitAt(std::string_view text, char separator);

// Splits text at every occurrence of separator, as above; an empty separator
// gives text whole.
std::vector<std::string> splitAt(std::string_view text, std::string_view separator);

// Splits text into words at runs of white space, ASCII and Unicode spaces
// alike (as Go's strings.Fields does); no word is empty. A byte that is not
// valid UTF-8 belongs to a word.
std::vector<std::string> splitWords(std::string_view text);

// What splitLines does with the piece after the last line feed.
enum class LastPiece {
  Keep,              // always kept, even empty: "a\n" gives "a" and ""
  DropIfEmpty,       // kept unless empty: "a\n" and "a" both give "a"; "" gives nothing
  DropUnterminated,  // dropped: only lines ended by a line feed count, "a\nb" gives "a"
};

// Splits text into lines at line feeds, treating the last piece as asked.
std::vector<std::string> splitLines(std::string_view text, LastPiece last);

// Returns text without the characters of set at both ends.
std::string_view trimCharacters(std::string_view text, std::string_view set);

// Returns text without the blanks (' ' only; tabs and line ends stay) at both ends.
std::string trimBlanks(std::string_view text);

// Returns text with the ASCII capitals A-Z in lower case; other bytes stay.
std::string lowerAscii(std::string_view text);

// Tells whether two texts are equal when the ASCII capitals count as lower case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Returns the value of a hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(char c);

// Joins the items (strings or string views) with separator between each two.
template <typename Items>
std::string join(const Items& items, std::string_view separator) {
  std::string text;
  bool first = true;
  for (const auto& item : items) {
    if (!first) {
      text += separator;
    }
    text += item;
    first = false;
  }
  return text;
}

// Writes a list as "[a b c]", the items separated by one blank ("[]" when empty).
std::string listText(const std::vector<std::string>& items);

}  // namespace platform
