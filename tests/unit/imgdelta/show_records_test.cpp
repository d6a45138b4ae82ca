// Splitting one show run over several packages into each package's first record.
#include "imgdelta/show_records.h"

#include <gtest/gtest.h>

#include "imgdelta/source_lookup.h"

namespace {

using Records = std::optional<std::vector<std::string>>;

const std::string kA1 = "Package: a\nVersion: 2\nSource: sa (2)\nInstalled-Size: 5\n";
const std::string kA2 = "Package: a\nVersion: 1\nInstalled-Size: 4\n";
const std::string kB = "Package: b:i386\nInstalled-Size: 7\n";
const std::string kC = "Package: c\nDescription: x\n more\n .\n end\n";

TEST(SplitShowOutput, GivesEachNameItsFirstRecordInOrder) {
  const std::vector<std::string> names = {"a", "missing", "b", "c"};
  const std::vector<std::pair<std::string, Records>> cases = {
      // Several versions per name, a name without records, an architecture-qualified Package field.
      {kA1 + "\n" + kA2 + "\n" + kB + "\n" + kC + "\n", Records({kA1, "", kB, kC})},
      // The same records again ("a:arch" and "a" both name them), and no blank line at the end.
      {kA1 + "\n" + kA1 + "\n" + kA2 + "\n" + kC, Records({kA1, "", "", kC})},
      {"", Records({"", "", "", ""})},
      // Out of order: a record of a name already passed.
      {kB + "\n" + kA1 + "\n", std::nullopt},
      // A package that was not asked about (a pattern's match), or no Package field, or two.
      {kA1 + "\nPackage: zz\n\n", std::nullopt},
      {"Version: 1\n\n", std::nullopt},
      {"Package: a\nPackage: b\n\n", std::nullopt},
      // Not a plain run of records: a leading or doubled blank line, an unterminated last line.
      {"\n" + kA1, std::nullopt},
      {kA1 + "\n\n" + kC, std::nullopt},
      {"Package: c", std::nullopt},
      // A prefix of a name is not the name.
      {"Package: ab\n\n", std::nullopt},
  };
  for (const auto& [output, expected] : cases) {
    EXPECT_EQ(splitShowOutput(output, names), expected) << output;
  }
}

TEST(SplitShowOutput, FirstRecordMatchesWhatTheParserReads) {
  EXPECT_EQ(firstShowRecord(kA1 + "\n" + kA2), kA1);
  EXPECT_EQ(firstShowRecord("Package: a"), "Package: a\n");
  EXPECT_EQ(firstShowRecord("\nPackage: a\n"), "");
  EXPECT_EQ(firstShowRecord(""), "");
  // The parser reads the same fields from the whole output and from its first record.
  for (const std::string& output : {kA1 + "\n" + kA2, kA2 + "\n" + kA1, std::string("Source: x\n\nSource: y\n")}) {
    const auto whole = parseShowRecord("p", output);
    const auto first = parseShowRecord("p", firstShowRecord(output));
    EXPECT_EQ(whole.source, first.source);
    EXPECT_EQ(whole.size, first.size);
  }
}

}  // namespace
