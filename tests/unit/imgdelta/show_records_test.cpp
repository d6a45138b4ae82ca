// Splitting one show run over several packages into each package's answer.
#include "imgdelta/show_records.h"

#include <gtest/gtest.h>

namespace {

const std::string kA1 = "Package: a\nVersion: 2\nSource: sa (2)\nInstalled-Size: 5\n";
const std::string kA2 = "Package: a\nVersion: 1\nInstalled-Size: 4\n";
const std::string kB = "Package: b:i386\nInstalled-Size: 7\n";
const std::string kC = "Package: c\nDescription: x\n more\n .\n end\n";
const std::string kZ = "Package: zz\nVersion: 9\n";

// Each name's answer as text: its Version (or Package) field when found, "-" when absent, "?" when unsure.
std::vector<std::string> summary(const std::string& output, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const ShowAnswer& answer : splitShowOutput(output, names)) {
    if (answer.kind == ShowAnswerKind::Found) {
      out.emplace_back(answer.record.fieldOr("Version", answer.record.fieldOr("Package")));
    } else {
      out.emplace_back(answer.kind == ShowAnswerKind::Absent ? "-" : "?");
    }
  }
  return out;
}

TEST(SplitShowOutput, GivesEachNameItsAnswer) {
  const std::vector<std::string> names = {"a", "missing", "b", "c"};
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      // Several versions per name, a name without records, an architecture-qualified Package field.
      {kA1 + "\n" + kA2 + "\n" + kB + "\n" + kC + "\n", {"2", "-", "b:i386", "c"}},
      // The same records again ("a:arch" and "a" both name them), no blank line at the end.
      {kA1 + "\n" + kA1 + "\n" + kA2 + "\n" + kC, {"2", "-", "-", "c"}},
      {"", {"-", "-", "-", "-"}},
      // A package nobody asked about (a pattern's match) where one name was unanswered: its answer.
      {kA1 + "\n" + kZ + "\n" + kB + "\n" + kC, {"2", "9", "b:i386", "c"}},
      // ... where two were: both unsure; before any answer: the names up to the first answered.
      {kA1 + "\n" + kZ + "\n" + kC, {"2", "?", "?", "c"}},
      {kZ + "\n" + kB + "\n", {"?", "?", "b:i386", "-"}},
      // A record of a name already passed, or with no Package field, is one nobody asked about.
      {kB + "\n" + kA1 + "\n", {"-", "-", "b:i386", "2"}},
      {kA1 + "\n" + "Version: 1\n\n" + kB + "\n" + kC + "\n", {"2", "1", "b:i386", "c"}},
      // No unanswered name between two answers: either may have been read as a pattern.
      {kA1 + "\n" + kB + "\n" + kZ + "\n" + kC + "\n", {"2", "-", "?", "?"}},
      // A prefix of a name is not the name.
      {"Package: ab\n\n", {"?", "?", "?", "?"}},
  };
  for (const auto& [output, expected] : cases) {
    EXPECT_EQ(summary(output, names), expected) << output;
  }
}

}  // namespace
