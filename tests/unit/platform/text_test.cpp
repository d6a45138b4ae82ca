/*
 * Table tests for the text helpers: splitLines with its three LastPiece policies for the piece
 * after the final newline, splitAt with a character or string separator, trimBlanks and
 * trimCharacters, join over a string container, and listText's bracketed form.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

using Lines = std::vector<std::string>;

TEST(Text, SplitsLinesTreatingTheLastPieceAsAsked) {
  struct Case {
    std::string text;
    Lines keep;
    Lines dropIfEmpty;
    Lines dropUnterminated;
  };
  // Keep returns every piece, so n newlines give n+1 pieces. DropIfEmpty drops only an empty last
  // piece, DropUnterminated drops the last piece whenever no newline ends it, and \r is never a
  // separator.
  const Case cases[] = {
      {"", {""}, {}, {}},
      {"\n", {"", ""}, {""}, {""}},
      {"a", {"a"}, {"a"}, {}},
      {"a\n", {"a", ""}, {"a"}, {"a"}},
      {"a\nb", {"a", "b"}, {"a", "b"}, {"a"}},
      {"a\n\nb\n\n", {"a", "", "b", "", ""}, {"a", "", "b", ""}, {"a", "", "b", ""}},
      {"a\r\n b \n", {"a\r", " b ", ""}, {"a\r", " b "}, {"a\r", " b "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitLines(c.text, LastPiece::Keep), c.keep) << c.text;
    EXPECT_EQ(splitLines(c.text, LastPiece::DropIfEmpty), c.dropIfEmpty) << c.text;
    EXPECT_EQ(splitLines(c.text, LastPiece::DropUnterminated), c.dropUnterminated) << c.text;
  }
}

TEST(Text, SplitsAtEverySeparatorKeepingEmptyPieces) {
  // Adjacent separators give empty pieces, and a trailing separator gives an empty last piece.
  EXPECT_EQ(splitAt("Upgrade  a 1", ' '), (Lines{"Upgrade", "", "a", "1"}));
  EXPECT_EQ(splitAt(",", ','), (Lines{"", ""}));
  EXPECT_EQ(splitAt("a\nb", ' '), (Lines{"a\nb"}));
  EXPECT_EQ(splitAt("a, b | c,, d, ", ", "), (Lines{"a", "b | c,", "d", ""}));
  // An empty separator leaves the text as one piece.
  EXPECT_EQ(splitAt("a, b", ""), (Lines{"a, b"}));
}

TEST(Text, TrimsOnlyBlanks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"   ", ""}, {"  a b  ", "a b"}, {"\ta \n", "\ta \n"}, {" \t x\t ", "\t x\t"},
  };
  for (const auto& [text, trimmed] : cases) {
    EXPECT_EQ(trimBlanks(text), trimmed) << '"' << text << '"';
  }
  // Any of the listed characters is stripped from both ends only; characters inside stay.
  EXPECT_EQ(trimCharacters("\"[GPL-2+],\"", "\"'.[],"), "GPL-2+");
  EXPECT_EQ(trimCharacters(".,", ".,"), "");
  EXPECT_EQ(trimCharacters(" a ", ""), " a ");
}

TEST(Text, JoinsAndWritesListTexts) {
  EXPECT_EQ(join(Lines{}, ", "), "");
  EXPECT_EQ(join(Lines{"a"}, ", "), "a");
  // A set joins in sorted order, so the empty string comes first and leaves a leading separator.
  EXPECT_EQ(join(std::set<std::string>{"b", "a", ""}, ","), ",a,b");
  EXPECT_EQ(listText({}), "[]");
  // Items are joined by single spaces, so an empty item shows as a double space.
  EXPECT_EQ(listText({"libc6", "", "zlib1g (>= 1:1.2)"}), "[libc6  zlib1g (>= 1:1.2)]");
}

}  // namespace
}  // namespace platform
