/*
 * Tests the readers that work on package stanza text, the "Key: value" lines of apt-cache show
 * style output. Covered are cutting off the first stanza, splitting one field line, filling a
 * source record from a source stanza, collecting dependency source names, and picking the binary
 * stanza built from a given source version. The cases pin exact behaviour, such as reading only
 * the first physical line of a folded field.
 */
#include "pkgledger/field_lines.h"

#include <gtest/gtest.h>

#include "pkgledger/source_record.h"

namespace {

// The blank line and the line feed before it are cut off, but a lone stanza keeps its final line
// feed.
TEST(FirstStanza, EndsAtTheFirstBlankLine) {
  EXPECT_EQ(firstStanza("Package: a\nVersion: 1\n\nPackage: a\nVersion: 2\n"), "Package: a\nVersion: 1");
  EXPECT_EQ(firstStanza("Package: a\n"), "Package: a\n");
  EXPECT_EQ(firstStanza(""), "");
}

// A field needs ": " after its key. A bare trailing colon, or a colon with no blank after it,
// means no field, and the value stops at the next ": ". A URL's "://" does not stop it.
TEST(ParseFieldLine, SplitsAtColonBlank) {
  const struct {
    std::string line;
    bool isField;
    std::string key;
    std::string value;
  } cases[] = {
      {"Package: libfoo", true, "Package", "libfoo"},
      {"Maintainer: Foo Maintainer <foo@example.org>", true, "Maintainer", "Foo Maintainer <foo@example.org>"},
      // Text after a second ": " is not part of the value.
      {"Description: tool: does things", true, "Description", "tool"},
      {"Homepage: https://example.org/a", true, "Homepage", "https://example.org/a"},
      {"Build-Depends: ", true, "Build-Depends", ""},
      {"Package-List:", false, "", ""},
      {"Files:", false, "", ""},
      {" libfoo1 deb libs optional arch=any", false, "", ""},
      {"Package:libfoo", false, "", ""},
  };
  for (const auto& c : cases) {
    const auto field = parseFieldLine(c.line);
    ASSERT_EQ(field.has_value(), c.isField) << c.line;
    if (field) {
      EXPECT_EQ(field->key, c.key) << c.line;
      EXPECT_EQ(field->value, c.value) << c.line;
    }
  }
}

// Keys match case-sensitively, so the lower-case build-depends line is ignored, and a repeated key
// takes its last value. Depends stays empty because the stanza has no such field.
TEST(ApplySourceStanza, ReadsTheFieldsOfARealSourceStanza) {
  const std::string stanza =
      "Package: libfoo\n"
      "Format: 3.0 (quilt)\n"
      "Binary: libfoo1, libfoo-dev, foo-common, libfoo-doc\n"
      "Architecture: any all\n"
      "Version: 1.0-1\n"
      "Maintainer: Foo Maintainer <foo@example.org>\n"
      "Build-Depends: debhelper-compat (= 13), libbar-dev,\n"
      " pkg-config\n"
      "Build-Depends-Indep: doxygen\n"
      "Homepage: https://example.org/libfoo\n"
      "Package-List:\n"
      " foo-common deb misc optional arch=all\n"
      "build-depends: lower-case-is-another-key\n"
      "Version: 1.1-1\n";
  sourceInfo record;
  applySourceStanza(stanza, record);
  EXPECT_EQ(record.SourceName, "libfoo");
  EXPECT_EQ(record.Version, "1.1-1");  // the later line wins
  EXPECT_EQ(record.Binary, (std::vector<std::string>{"libfoo1", "libfoo-dev", "foo-common", "libfoo-doc"}));
  EXPECT_EQ(record.Homepage, "https://example.org/libfoo");
  EXPECT_EQ(record.Maintainer, "Foo Maintainer <foo@example.org>");
  // Only the first physical line of a folded field is read, trailing comma included.
  EXPECT_EQ(record.BuildDepends, (std::vector<std::string>{"debhelper-compat", "libbar-dev,"}));
  EXPECT_EQ(record.BuildDependsIndep, std::vector<std::string>{"doxygen"});
  EXPECT_TRUE(record.Depends.empty());
}

// A Source field gives its name without the parenthesized version. With no Source field at the
// start of a line, the given dependency name is appended instead.
TEST(AppendDependencySources, TakesTheSourceNameOrTheDependencyItself) {
  const struct {
    std::string stanza;
    std::vector<std::string> sources;
  } cases[] = {
      {"Package: libc6\nSource: glibc (2.31-13)\nVersion: 2.31-13+b1", {"glibc"}},
      {"Package: libbar2\nSource: bar\nVersion: 1:2.1", {"bar"}},
      {"Package: foo-common\nVersion: 1.1-1\nDescription: Source: not at the start", {"foo-common"}},
      {"Package: x\nSource:glibc", {"foo-common"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> sources;
    appendDependencySources(c.stanza, "foo-common", sources);
    EXPECT_EQ(sources, c.sources) << c.stanza;
  }
}

TEST(BinaryBuiltFrom, PicksTheStanzaOfTheSourceVersion) {
  // apt-cache show lists every version, the newest first; a binNMU names its
  // source version in parentheses.
  const std::string output =
      "Package: libfoo1\nArchitecture: amd64\nVersion: 1.1-1\nSource: libfoo\n\n"
      "Package: libfoo1\nArchitecture: amd64\nVersion: 1.0-1+b2\nSource: libfoo (1.0-1)\n\n"
      "Package: libfoo1\nArchitecture: i386\nVersion: 1.0-1\nSource: libfoo\n";
  // The first stanza whose source version matches wins. That is the version in parentheses for a
  // binNMU, or else the stanza's own Version, so 1.0-1 picks the amd64 binNMU before the i386
  // stanza.
  const struct {
    std::string sourceVersion;
    std::optional<std::string> version;
    std::string architecture;
  } cases[] = {
      {"1.1-1", "1.1-1", "amd64"},
      {"1.0-1", "1.0-1+b2", "amd64"},
      {"0.9-1", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto binary = binaryBuiltFrom(output, "libfoo1", c.sourceVersion);
    ASSERT_EQ(binary.has_value(), c.version.has_value()) << c.sourceVersion;
    if (binary) {
      EXPECT_EQ(binary->Name, "libfoo1");
      EXPECT_EQ(binary->Version, *c.version);
      EXPECT_EQ(binary->Architecture, c.architecture);
    }
  }
  // Output with no stanza at all yields no binary.
  EXPECT_FALSE(binaryBuiltFrom("W: Unable to locate package x\n", "x", ""));
}

}  // namespace
