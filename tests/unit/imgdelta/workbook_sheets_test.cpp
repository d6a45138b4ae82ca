// The change sheet's blocks and the reason sheet read back from it, in memory.
#include <gtest/gtest.h>

#include "imgdelta/change_sheet.h"
#include "imgdelta/changelog_sheet.h"
#include "imgdelta/reason_sheet.h"
#include "imgdelta/same_source_sheet.h"
#include "imgdelta/sheet_layout.h"

using platform::xlsx::Workbook;

namespace {

// Reads a cell's text. A failed read becomes "<error>", so it shows up as a mismatch in the
// expectation rather than ending the test.
std::string cell(Workbook& workbook, const std::string& sheet, const std::string& name) {
  auto text = workbook.cellText(sheet, name);
  return text ? *text : "<error>";
}

// Builds a ChangeMap with an entry for every kind that changeKinds() returns. Kinds missing from
// byKind get an empty map, because operator[] on the by-value copy inserts one.
ChangeMap changes(std::map<std::string, std::map<std::string, ChangeEntry>> byKind) {
  ChangeMap map;
  for (const auto& kind : changeKinds()) {
    map[kind] = byKind[kind];
  }
  return map;
}

// Collects one column's texts from fromRow to toRow inclusive. Each cell name is the letter
// followed by the row number, so 'A', 2, 9 reads A2 through A9, eight values.
std::vector<std::string> column(Workbook& workbook, const std::string& sheet, char letter, int fromRow, int toRow) {
  std::vector<std::string> values;
  for (int row = fromRow; row <= toRow; ++row) {
    values.push_back(cell(workbook, sheet, letter + std::to_string(row)));
  }
  return values;
}

}  // namespace

// The first block starts at column A, with its architecture in row 2, headers in row 3 and changes
// from row 4. Rows are sorted by kind and then by package name, and the returned number is the
// block's index.
TEST(ChangeBlock, FillsBlocksLeftToRightAndRewritesAnArchitecturesBlock) {
  auto workbook = Workbook::create();
  auto amd64 = changes({{"Upgrade", {{"u", {"1 -> 2", "s", "5"}}}},
                        {"Delete", {{"d", {"1", "s", "-"}}}},
                        {"Add", {{"a1", {"1", "", ""}}, {"a2", {"2", "", ""}}}},
                        {"Downgrade", {{"g", {"2 -> 1", "", ""}}}}});
  // Without detail a block is four columns wide: kind, name, version, remarks, so remarks land in
  // D. The last argument maps package names to their remark; a1 gets one on row 4 and d on row 6.
  EXPECT_EQ(writeChangeBlock(workbook, "amd64", amd64, false, {{"d", "重命名为 a1"}, {"a1", "由 d 重命名"}}), 0);
  EXPECT_EQ(column(workbook, kChangeSheet, 'A', 2, 9),
            (std::vector<std::string>{"amd64", "变更类型", "Add", "Add", "Delete", "Downgrade", "Upgrade", ""}));
  // The first field of a ChangeEntry is written to the version column as given, here on the
  // Downgrade row.
  EXPECT_EQ(cell(workbook, kChangeSheet, "C7"), "2 -> 1");
  EXPECT_EQ(column(workbook, kChangeSheet, 'D', 3, 7),
            (std::vector<std::string>{"备注", "由 d 重命名", "", "重命名为 a1", ""}));

  EXPECT_EQ(writeChangeBlock(workbook, "arm64", changes({{"Add", {{"x", {"9", "src", "7"}}}}}), true), 1);
  EXPECT_EQ(cell(workbook, kChangeSheet, "E2"), "arm64");
  EXPECT_EQ(cell(workbook, kChangeSheet, "I3"), "大小变动(KB)");
  EXPECT_EQ(cell(workbook, kChangeSheet, "J3"), "备注");
  EXPECT_EQ(cell(workbook, kChangeSheet, "H4"), "src");

  // A shorter rerun for amd64 leaves no stale rows and keeps the other block.
  EXPECT_EQ(writeChangeBlock(workbook, "amd64", changes({{"Delete", {{"z", {"3", "", "-"}}}}}), false), 0);
  // Rows 5 to 8 of the longer amd64 block are emptied and the remark in D4 is cleared, while E4,
  // in the arm64 block next to it, is left as it was.
  EXPECT_EQ(column(workbook, kChangeSheet, 'A', 4, 8), (std::vector<std::string>{"Delete", "", "", "", ""}));
  EXPECT_EQ(column(workbook, kChangeSheet, 'C', 4, 8), (std::vector<std::string>{"3", "", "", "", ""}));
  EXPECT_EQ(cell(workbook, kChangeSheet, "D4"), "");
  EXPECT_EQ(cell(workbook, kChangeSheet, "E4"), "Add");
}

// A block whose architecture cell is empty counts as free, so the next architecture is written
// over it at index 0 instead of in a new block to its right.
TEST(ChangeBlock, AnEmptyArchitectureBlockCountsAsFree) {
  auto workbook = Workbook::create();
  ASSERT_TRUE(writeChangeBlock(workbook, "", changes({{"Add", {{"a", {"1", "", ""}}}}}), false));
  EXPECT_EQ(writeChangeBlock(workbook, "arm64", changes({{"Add", {{"b", {"2", "", ""}}}}}), false), 0);
  EXPECT_EQ(cell(workbook, kChangeSheet, "A2"), "arm64");
  EXPECT_EQ(cell(workbook, kChangeSheet, "B4"), "b");
}

// The reason sheet lists each Add and Delete from all blocks, one row per kind and package,
// sorted; Upgrades are left out. A package added on two architectures shares one row, with its
// versions joined by a line feed and its architectures by a comma.
TEST(ReasonSheet, GathersAdditionsAndRemovalsAndKeepsReviewersReasons) {
  auto workbook = Workbook::create();
  ASSERT_TRUE(writeChangeBlock(workbook, "amd64",
                               changes({{"Add", {{"both", {"1.0", "", ""}}, {"only", {"3", "", ""}}}},
                                        {"Delete", {{"flip", {"1", "", "-"}}}},
                                        {"Upgrade", {{"up", {"1 -> 2", "", ""}}}}}),
                               false));
  ASSERT_TRUE(writeChangeBlock(workbook, "arm64",
                               changes({{"Add", {{"both", {"1.1", "", ""}}, {"flip", {"2", "", ""}}}}}), false));
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  const std::string sheet = kReasonSheet;
  EXPECT_EQ(cell(workbook, sheet, "A1"), "新增/删除软件原因备注");
  // Row 1 holds the title and row 2 the headers, so entries start at row 3 and row 7 is past the
  // last one.
  EXPECT_EQ(column(workbook, sheet, 'A', 3, 7), (std::vector<std::string>{"Add", "Add", "Add", "Delete", ""}));
  EXPECT_EQ(column(workbook, sheet, 'B', 3, 6), (std::vector<std::string>{"both", "flip", "only", "flip"}));
  EXPECT_EQ(cell(workbook, sheet, "C3"), "1.0\n1.1");
  EXPECT_EQ(cell(workbook, sheet, "D3"), "amd64,arm64");
  EXPECT_EQ(cell(workbook, sheet, "D6"), "amd64");

  // Reasons typed into column E stay with their kind and package on a rewrite: E4 belongs to the
  // Add of flip and E6 to its Delete.
  ASSERT_TRUE(workbook.setCellText(sheet, "E4", "needed by the installer"));
  ASSERT_TRUE(workbook.setCellText(sheet, "E6", "replaced"));
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  EXPECT_EQ(column(workbook, sheet, 'E', 3, 6),
            (std::vector<std::string>{"", "needed by the installer", "", "replaced"}));
}

// With no change sheet to read, only the title and header rows are written.
TEST(ReasonSheet, WithoutChangeSheetHasHeadersOnly) {
  auto workbook = Workbook::create();
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  EXPECT_EQ(cell(workbook, kReasonSheet, "E2"), "备注");
  EXPECT_EQ(cell(workbook, kReasonSheet, "A3"), "");
}

// Reasons are matched by kind and package, not by row position. Two notes for the same change are
// joined with a line feed in row order, and a note on a row without a package is kept as a row of
// its own after the listed changes.
TEST(ReasonSheet, KeepsEveryReasonWhereverItStands) {
  auto workbook = Workbook::create();
  ASSERT_TRUE(writeChangeBlock(
      workbook, "amd64",
      changes({{"Add", {{"a", {"1", "", ""}}, {"b", {"1", "", ""}}}}, {"Delete", {{"d", {"1", "", "-"}}}}}), false));
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  const std::string sheet = kReasonSheet;
  // A reviewer moves the Delete row down below a blank row, writes the same
  // package twice with two notes, and a free note on a row of its own.
  for (const auto& [cell, text] : std::vector<std::pair<std::string, std::string>>{{"A5", ""},
                                                                                   {"B5", ""},
                                                                                   {"C5", ""},
                                                                                   {"D5", ""},
                                                                                   {"A9", "Delete"},
                                                                                   {"B9", "d"},
                                                                                   {"E9", "dropped upstream"},
                                                                                   {"E3", "first"},
                                                                                   {"A7", "Add"},
                                                                                   {"B7", "a"},
                                                                                   {"E7", "second\nline"},
                                                                                   {"E12", "ask the kernel team"}}) {
    ASSERT_TRUE(workbook.setCellText(sheet, cell, text));
  }
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  // Row 6 is the free note: it has no package, and its architecture column shows kNoLongerListed.
  EXPECT_EQ(column(workbook, sheet, 'B', 3, 6), (std::vector<std::string>{"a", "b", "d", ""}));
  EXPECT_EQ(column(workbook, sheet, 'E', 3, 6),
            (std::vector<std::string>{"first\nsecond\nline", "", "dropped upstream", "ask the kernel team"}));
  EXPECT_EQ(column(workbook, sheet, 'D', 5, 6), (std::vector<std::string>{"amd64", kNoLongerListed}));

  // The change of a kept reason leaves the lists; when it comes back, so does its reason.
  ASSERT_TRUE(writeChangeBlock(workbook, "amd64", changes({{"Add", {{"b", {"2", "", ""}}}}}), false));
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  // Listed changes come first. a and d stay only because they carry reasons, keeping their last
  // known version in column C, and like the free note they are marked kNoLongerListed.
  EXPECT_EQ(column(workbook, sheet, 'A', 3, 7), (std::vector<std::string>{"Add", "Add", "Delete", "", ""}));
  EXPECT_EQ(column(workbook, sheet, 'B', 3, 6), (std::vector<std::string>{"b", "a", "d", ""}));
  EXPECT_EQ(column(workbook, sheet, 'C', 4, 5), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(column(workbook, sheet, 'D', 3, 6),
            (std::vector<std::string>{"amd64", kNoLongerListed, kNoLongerListed, kNoLongerListed}));
  ASSERT_TRUE(writeChangeBlock(workbook, "amd64", changes({{"Delete", {{"d", {"1", "", "-"}}}}}), false));
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  // Once d's Delete is listed again, it moves back to the top with its architecture and its old
  // reason.
  EXPECT_EQ(column(workbook, sheet, 'D', 3, 3), (std::vector<std::string>{"amd64"}));
  EXPECT_EQ(column(workbook, sheet, 'E', 3, 3), (std::vector<std::string>{"dropped upstream"}));
}

// A sheet whose blocks have no remarks column is still read, with each block's extent taken from
// its header row.
TEST(ChangeBlock, BlocksWrittenBeforeTheRemarksColumnAreReadAndWidened) {
  // As earlier versions left it: amd64 without detail (A to C), arm64 with it as
  // block 1 of width 5 (F to J), neither with a remarks column.
  auto workbook = Workbook::create();
  ASSERT_TRUE(workbook.addSheet(kChangeSheet));
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{{"A2", "amd64"},
                                                                                   {"A3", "变更类型"},
                                                                                   {"B3", "包名"},
                                                                                   {"C3", "版本"},
                                                                                   {"A4", "Add"},
                                                                                   {"B4", "a"},
                                                                                   {"C4", "1"},
                                                                                   {"F2", "arm64"},
                                                                                   {"F3", "变更类型"},
                                                                                   {"G3", "包名"},
                                                                                   {"H3", "版本"},
                                                                                   {"I3", "源码包"},
                                                                                   {"J3", "大小变动(KB)"},
                                                                                   {"F4", "Delete"},
                                                                                   {"G4", "d"},
                                                                                   {"H4", "2"}}) {
    ASSERT_TRUE(workbook.setCellText(kChangeSheet, name, text));
  }
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  // Both old blocks are found: Add a on amd64 and Delete d on arm64, one row each.
  EXPECT_EQ(column(workbook, kReasonSheet, 'D', 3, 5), (std::vector<std::string>{"amd64", "arm64", ""}));

  // amd64 grows by its remarks column: arm64 moves right with its rows.
  ASSERT_EQ(writeChangeBlock(workbook, "amd64", changes({{"Add", {{"a", {"5", "", ""}}}}}), false), 0);
  // Widening amd64 to A–D moves arm64 one column left with its rows, from F–J to E–I. Its version
  // moves from H to G, and J is left empty because arm64 still has no remarks column.
  EXPECT_EQ(column(workbook, kChangeSheet, 'D', 3, 4), (std::vector<std::string>{"备注", ""}));
  EXPECT_EQ(column(workbook, kChangeSheet, 'E', 2, 5), (std::vector<std::string>{"arm64", "变更类型", "Delete", ""}));
  EXPECT_EQ(cell(workbook, kChangeSheet, "G4"), "2");
  EXPECT_EQ(cell(workbook, kChangeSheet, "J3"), "");
  // Rewriting arm64 with detail gives it its own remarks column in J, making it six columns wide
  // at index 1.
  ASSERT_EQ(writeChangeBlock(workbook, "arm64", changes({{"Delete", {{"d", {"3", "s", "-1"}}}}}), true), 1);
  EXPECT_EQ(cell(workbook, kChangeSheet, "J3"), "备注");
  // A third block starts at K, just after arm64's six columns E to J.
  ASSERT_EQ(writeChangeBlock(workbook, "riscv64", changes({{"Add", {{"a", {"3", "s", "1"}}}}}), true), 2);
  EXPECT_EQ(cell(workbook, kChangeSheet, "K2"), "riscv64");
  ASSERT_TRUE(writeReasonSheet(workbook, "book.xlsx"));
  // Add a now comes from both amd64 and riscv64, so the two share one row; Delete d stays on arm64
  // alone.
  EXPECT_EQ(column(workbook, kReasonSheet, 'D', 3, 5), (std::vector<std::string>{"amd64,riscv64", "arm64", ""}));
}

TEST(SameSourceRemarks, CoversEveryRemark) {
  using Versions = std::map<std::string, std::string>;
  // Each case gives a package name, its version per architecture, the number of architectures
  // compared, and the expected remark text. Several remarks are joined by a vertical bar, and a
  // package on all compared architectures with one version gets no remark.
  const std::vector<std::tuple<std::string, Versions, std::size_t, std::string>> cases = {
      {"same", {{"amd64", "1.0"}, {"arm64", "1.0"}}, 2, ""},
      {"differs", {{"amd64", "1.0"}, {"arm64", "1.1"}}, 2, "版本不唯一"},
      {"libfoo-amd64", {{"amd64", "1"}}, 2, "架构专有"},
      {"only-here", {{"arm64", "1"}}, 2, "架构不全"},
      {"linux-image-5.10", {{"amd64", "1"}}, 2, "内核"},
      {"linux-headers-5.10", {{"amd64", "1"}, {"arm64", "2"}}, 2, "版本不唯一|内核"},
      {"anything", {{"", "1"}}, 2, "架构专有"},
      {"lonely", {{"amd64", "1"}}, 1, ""},
      {"two-of-three", {{"amd64", "1"}, {"arm64", "1"}}, 3, "架构不全"},
  };
  for (const auto& [name, versions, archCount, expected] : cases) {
    EXPECT_EQ(sameSourceRemarks(name, versions, archCount), expected) << name;
  }
}

// A 40-line digest is too tall for one row, so it is split over two. The first row carries entry
// count, urgency and CVEs; the continuation row repeats source and both versions and leaves those
// three blank.
TEST(ChangelogRows, ATextTallerThanARowGoesOnInRowsThatRepeatTheSourceAndVersions) {
  // The digest starts as an empty ChangelogDigest and is filled in through -> below.
  ChangelogRow row{"gnutls28", "3.7.9-2", "3.8.9-3", {"libgnutls30t64"}, ChangelogDigest{}, ""};
  row.digest->entryCount = 28;
  row.digest->urgency = "high";
  row.digest->cves = {"CVE-2024-0553"};
  for (int line = 0; line < 40; ++line) {
    row.digest->text += "  * change " + std::to_string(line) + "\n";
  }
  const auto rows = changelogRows(row);
  ASSERT_EQ(rows.size(), 2U);
  // Comparing all elements but the last leaves the text column out of the check.
  EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].end() - 1),
            (std::vector<std::string>{"gnutls28", "3.7.9-2", "3.8.9-3", "28", "high", "CVE-2024-0553", ""}));
  EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].end() - 1),
            (std::vector<std::string>{"gnutls28", "3.7.9-2", "3.8.9-3", "", "", "", ""}));
  // Joining the two text parts with one line feed gives back the whole digest text, so the split
  // drops exactly the line feed at the break.
  EXPECT_EQ(rows[0].back() + "\n" + rows[1].back(), row.digest->text);

  // A short text fits in a single row.
  row.digest->text = "short";
  EXPECT_EQ(changelogRows(row).size(), 1U);
}
