/*
 * Tests the Deb822 parser: field lookup, folded continuation lines, splitting into stanzas, and
 * firstWordOf.
 */
#include "platform/deb822.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The lookup of source finds Source, so case is ignored. Continuation lines start with a space or
// tab and join with newlines, a line starting with # is skipped, \r\n endings are stripped, and
// only leading space is trimmed from a value.
TEST(Deb822, ReadsFieldsByExactNameWithFoldedValues) {
  const std::string text =
      "Package: libfoo1\r\n"
      "Source: foo (1.0-1)\n"
      "Description: a library\n"
      " Upstream Source: https://example.org/foo\n"
      "\tsecond line\n"
      "# a comment\n"
      "Depends:   libc6 (>= 2.36) ,  bar\n";
  const Deb822Stanza stanza = firstDeb822Stanza(text);
  EXPECT_EQ(stanza.fieldOr("Package"), "libfoo1");
  EXPECT_EQ(stanza.fieldOr("source"), "foo (1.0-1)");
  EXPECT_EQ(firstWordOf(stanza.fieldOr("Source")), "foo");
  EXPECT_EQ(stanza.fieldOr("Description"), "a library\nUpstream Source: https://example.org/foo\nsecond line");
  EXPECT_EQ(stanza.firstLine("Description"), "a library");
  EXPECT_EQ(stanza.fieldOr("Depends"), "libc6 (>= 2.36) ,  bar");
  EXPECT_FALSE(stanza.field("Upstream Source").has_value());
  EXPECT_FALSE(stanza.field("Version").has_value());
  EXPECT_EQ(stanza.fieldOr("Version", "none"), "none");
}

// Lines of only spaces or tabs separate stanzas too, and leading blank lines make no empty stanza.
// The orphan continuation and the line without a colon are dropped without splitting c's stanza.
TEST(Deb822, SplitsStanzasAtBlankLinesAndKeepsTheFirstAlone) {
  const std::string text = "\n \nPackage: a\nVersion: 1\n\t\nPackage: b\n\n\n orphan\nnot a field\nPackage: c";
  const std::vector<Deb822Stanza> stanzas = parseDeb822(text);
  ASSERT_EQ(stanzas.size(), 3U);
  EXPECT_EQ(stanzas[0].fieldOr("Version"), "1");
  EXPECT_EQ(stanzas[1].fields().size(), 1U);
  EXPECT_EQ(stanzas[2].fieldOr("Package"), "c");
  EXPECT_EQ(firstDeb822Stanza(text).fieldOr("Package"), "a");
  EXPECT_TRUE(firstDeb822Stanza("").empty());
  EXPECT_TRUE(parseDeb822("\n\n# only a comment\n").empty());
}

TEST(Deb822, FirstWordOfAValue) {
  EXPECT_EQ(firstWordOf("glibc (2.36-9)"), "glibc");
  EXPECT_EQ(firstWordOf("  zlib\n"), "zlib");
  EXPECT_EQ(firstWordOf(""), "");
}

}  // namespace
}  // namespace platform
