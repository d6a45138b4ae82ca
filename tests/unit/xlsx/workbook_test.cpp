/*
 * Tests Workbook on real files: creating and opening archives, reading and writing cell text,
 * styles, merges, links, column widths, deleting sheets and saving. Archives are built with the
 * fixture's handMadeWorkbook and writeZip. They are inspected with readEntry, or with rawEntries,
 * whose stored bytes show whether a part was copied unchanged. claimSizes rewrites zip header
 * sizes so size limits can be tested without large files. A failed open names the file and the
 * reason, and sets refused only for over-large archives and files that are not regular.
 */
#include "platform/xlsx/workbook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <fstream>

#include "xlsx_fixture.h"

namespace platform::xlsx {
namespace {

using testing::handMadeWorkbook;
using testing::readEntry;
using testing::writeZip;

// Tests name their files with path(), inside the fixture's scratch directory m_dir.
class WorkbookTest : public testing::ScratchTest {};

// Returns every entry's compressed bytes, CRC and method, keyed by name.
std::map<std::string, std::string> rawEntries(const std::string& path) {
  std::map<std::string, std::string> entries;
  int error = 0;
  // An archive that cannot be opened gives an empty map, which then differs from any real archive.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) {
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string raw(stat.comp_size, '\0');
    // ZIP_FL_COMPRESSED returns the stored bytes without inflating them, so equal maps mean
    // byte-identical entries, not merely equal content.
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
    zip_fread(file, raw.data(), raw.size());
    zip_fclose(file);
    // The CRC and compression method are part of the value, so a change in either also shows.
    entries[stat.name] = std::to_string(stat.crc) + "/" + std::to_string(stat.comp_method) + "/" + raw;
  }
  zip_close(archive);
  return entries;
}

// Turns a failed read into a string starting "error: ", so EXPECT_EQ prints the reason instead of
// the test stopping.
std::string text(Workbook& book, const std::string& sheet, const std::string& cell) {
  auto value = book.cellText(sheet, cell);
  return value ? *value : "error: " + value.error().message;
}

TEST_F(WorkbookTest, NewWorkbookHasSheet1AndRefusesBadSheetNames) {
  Workbook book = Workbook::create();
  EXPECT_EQ(book.sheetNames(), std::vector<std::string>{"Sheet1"});
  const std::string refused[] = {"",    std::string(32, 'a'), "a/b",    "a\\b",    "a[b",    "a]b", "a:b", "a*b",
                                 "a?b", "'quoted'",           "sheet1", "tab\x01", "bad\xff"};
  for (const std::string& name : refused) {
    EXPECT_FALSE(book.addSheet(name)) << name;
  }
  for (const std::string& name :
       {std::string(31, 'a'), std::string("新增／删除软件原因备注"), std::string("Sheet 2")}) {
    EXPECT_TRUE(book.addSheet(name)) << name;
  }
  // Sheet1 plus the three accepted names.
  EXPECT_EQ(book.sheetNames().size(), 4u);
  // Sheet lookups ignore case.
  EXPECT_TRUE(book.hasSheet("SHEET 2"));
  EXPECT_FALSE(book.hasSheet("Sheet3"));
}

TEST_F(WorkbookTest, TextsSurviveSaveAndOpen) {
  // Values that need escaping or decoding: wide characters, blanks at the edges, a column past Z,
  // control characters, a literal escape, XML special characters and CR LF.
  const std::pair<std::string, std::string> cells[] = {
      {"A1", "软件包变动列表"},  {"B1", " padded \n"},    {"AA10", "beyond Z"},   {"C2", std::string("ctl\x01\x1f", 5)},
      {"C3", "_x0041_ literal"}, {"D4", "a & <b> \"c\""}, {"E1", "crlf\r\nline"}, {"A2", "1.0-1 --> 1.1-1"}};
  Workbook book = Workbook::create();
  for (const auto& [cell, value] : cells) {
    ASSERT_TRUE(book.setCellText("Sheet1", cell, value));
  }
  // Writing an empty text afterwards clears E5.
  ASSERT_TRUE(book.setCellText("Sheet1", "E5", "gone"));
  ASSERT_TRUE(book.setCellText("Sheet1", "E5", ""));
  ASSERT_TRUE(book.save(path("a.xlsx")));

  auto opened = Workbook::open(path("a.xlsx"));
  ASSERT_TRUE(opened) << opened.error().message;
  for (const auto& [cell, value] : cells) {
    EXPECT_EQ(text(*opened, "Sheet1", cell), value) << cell;
  }
  EXPECT_EQ(text(*opened, "Sheet1", "E5"), "");
  // A cell never written reads as empty text, while an unknown sheet or an invalid cell name is an
  // error.
  EXPECT_EQ(text(*opened, "Sheet1", "Z99"), "");
  EXPECT_FALSE(opened->cellText("Nope", "A1"));
  EXPECT_FALSE(opened->cellText("Sheet1", "A0"));
  EXPECT_FALSE(opened->setCellText("Nope", "A1", "x"));
  // Rows and cells come out in order whatever order they were written in.
  std::string xml = readEntry(path("a.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_LT(xml.find("r=\"A1\""), xml.find("r=\"B1\""));
  EXPECT_LT(xml.find("r=\"B1\""), xml.find("r=\"A2\""));
  // E5 was cleared, yet row 5 is still written: had it gone, find would return npos and this
  // comparison would fail.
  EXPECT_LT(xml.find("<row r=\"5\""), xml.find("<row r=\"10\""));
  // The dimension spans every written cell, from A1 to AA10.
  EXPECT_NE(xml.find("<dimension ref=\"A1:AA10\"/>"), std::string::npos);
}

TEST_F(WorkbookTest, ReadsEveryKindOfValueFromAForeignWorkbook) {
  // Elements carry the x: prefix. The second row and its cells have no r attribute, so they take
  // row 2 and columns A and B by position.
  std::string sheet =
      "<x:sheetData>"
      "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v></x:c>"
      "<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:r><x:t>in</x:t></x:r><x:r><x:t>line</x:t></x:r></x:is></x:c>"
      "<x:c r=\"D1\"><x:v>3.50</x:v></x:c><x:c r=\"E1\" t=\"b\"><x:v>1</x:v></x:c>"
      "<x:c r=\"F1\"><x:f>D1*2</x:f><x:v>7</x:v></x:c><x:c r=\"G1\" "
      "t=\"str\"><x:f>\"a\"&amp;\"b\"</x:f><x:v>ab</x:v></x:c>"
      "<x:c r=\"H1\" t=\"e\"><x:v>#DIV/0!</x:v></x:c><x:c r=\"I1\" t=\"s\"><x:v>2</x:v></x:c></x:row>"
      "<x:row><x:c><x:v>10</x:v></x:c><x:c t=\"s\"><x:v>99</x:v></x:c></x:row>"  // no r: A2 and B2
      "</x:sheetData>";
  // Shared strings 0 to 2: a plain one, a rich one whose runs are joined and whose phonetic text
  // is left out, and one with an _x000A_ escape.
  std::string strings =
      "<x:si><x:t>plain</x:t></x:si>"
      "<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>rich </x:t></x:r><x:r><x:t xml:space=\"preserve\">text </x:t></x:r>"
      "<x:rPh sb=\"0\" eb=\"1\"><x:t>phonetic</x:t></x:rPh></x:si>"
      "<x:si><x:t>two_x000A_lines</x:t></x:si>";
  writeZip(path("foreign.xlsx"), handMadeWorkbook({sheet}, "", strings));
  auto book = Workbook::open(path("foreign.xlsx"));
  ASSERT_TRUE(book) << book.error().message;
  // Numbers keep their written form (3.50), a boolean shows as TRUE, formulas give their cached
  // value and an error cell gives its code.
  const std::pair<const char*, const char*> expected[] = {
      {"A1", "plain"}, {"B1", "rich text "}, {"C1", "inline"},  {"D1", "3.50"},       {"E1", "TRUE"},
      {"F1", "7"},     {"G1", "ab"},         {"H1", "#DIV/0!"}, {"I1", "two\nlines"}, {"A2", "10"}};
  for (auto [cell, value] : expected) {
    EXPECT_EQ(text(*book, "S1", cell), value) << cell;
  }
  // Index 99 lies past the three shared strings.
  EXPECT_FALSE(book->cellText("S1", "B2"));  // shared string 99 does not exist
}

TEST_F(WorkbookTest, ChangedSheetKeepsUnknownElementsAndSchemaOrder) {
  // Elements the edits below do not touch: a tab colour, a column range, a data validation and
  // page margins. They sit around a formula cell A1 and a styled empty cell C1.
  std::string sheet =
      "<x:sheetPr><x:tabColor rgb=\"FF00FF00\"/></x:sheetPr>"
      "<x:cols><x:col min=\"1\" max=\"5\" width=\"9\" style=\"3\"/></x:cols>"
      "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:f>1+1</x:f><x:v>2</x:v></x:c><x:c r=\"C1\" s=\"4\"/></x:row>"
      "<x:row r=\"3\"><x:c r=\"A3\"><x:v>1</x:v></x:c></x:row></x:sheetData>"
      "<x:dataValidations count=\"1\"><x:dataValidation type=\"list\" sqref=\"A1\"><x:formula1>\"a,b\"</x:formula1>"
      "</x:dataValidation></x:dataValidations>"
      "<x:pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/>";
  writeZip(path("in.xlsx"), handMadeWorkbook({sheet}, "", ""));
  auto book = Workbook::open(path("in.xlsx"));
  ASSERT_TRUE(book) << book.error().message;
  // The edits insert B1 between A1 and C1 and a row 2 between rows 1 and 3, fill the styled C1,
  // and overwrite the formula in A1.
  ASSERT_TRUE(book->setCellText("S1", "B1", "between"));
  ASSERT_TRUE(book->setCellText("S1", "A2", "new row"));
  ASSERT_TRUE(book->setCellText("S1", "C1", "styled"));
  ASSERT_TRUE(book->setCellText("S1", "A1", "was a formula"));
  ASSERT_TRUE(book->mergeCells("S1", "A5:C5"));
  ASSERT_TRUE(book->setHyperlink("S1", "A2", "https://example.org/r?a=1&b=2"));
  ASSERT_TRUE(book->setColumnWidth("S1", "C", 20));
  ASSERT_TRUE(book->save(path("out.xlsx")));

  std::string xml = readEntry(path("out.xlsx"), "xl/worksheets/sheet1.xml");
  // The schema order of worksheet elements: the added mergeCells and hyperlinks must land between
  // the kept elements, not at the end.
  const char* order[] = {"<x:sheetPr>",   "<x:dimension",       "<x:cols>",       "<x:sheetData>",
                         "<x:mergeCells", "<x:dataValidations", "<x:hyperlinks>", "<x:pageMargins"};
  for (size_t i = 1; i < std::size(order); ++i) {
    ASSERT_NE(xml.find(order[i]), std::string::npos) << order[i];
    EXPECT_LT(xml.find(order[i - 1]), xml.find(order[i])) << order[i - 1] << " before " << order[i];
  }
  // Column C lay inside the range 1 to 5, which is split into 1–2, 3 and 4–5. Every piece keeps
  // width 9 and style 3, except that C takes the new width.
  EXPECT_NE(xml.find("<x:col min=\"1\" max=\"2\" width=\"9\" style=\"3\"/><x:col min=\"3\" max=\"3\" width=\"20\" "
                     "style=\"3\" customWidth=\"1\"/><x:col min=\"4\" max=\"5\" width=\"9\" style=\"3\"/>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("r=\"A1\" t=\"s\"><x:v>"), std::string::npos) << "formula replaced by the text";
  EXPECT_LT(xml.find("r=\"A1\""), xml.find("r=\"B1\""));
  EXPECT_LT(xml.find("r=\"B1\""), xml.find("r=\"C1\""));
  EXPECT_LT(xml.find("<x:row r=\"2\""), xml.find("<x:row r=\"3\""));
  EXPECT_NE(xml.find("r=\"C1\" s=\"4\" t=\"s\""), std::string::npos) << "style kept";
  // The removed formula makes the calculation chain stale: it is dropped everywhere.
  EXPECT_EQ(readEntry(path("out.xlsx"), "xl/calcChain.xml"), "");
  EXPECT_EQ(readEntry(path("out.xlsx"), "[Content_Types].xml").find("calcChain"), std::string::npos);
  EXPECT_EQ(readEntry(path("out.xlsx"), "xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
  std::string sheetRels = readEntry(path("out.xlsx"), "xl/worksheets/_rels/sheet1.xml.rels");
  // The & in the link is escaped in the relationship target, which is marked external.
  EXPECT_NE(sheetRels.find("Target=\"https://example.org/r?a=1&amp;b=2\" TargetMode=\"External\""), std::string::npos);

  auto again = Workbook::open(path("out.xlsx"));
  ASSERT_TRUE(again);
  EXPECT_EQ(text(*again, "S1", "B1"), "between");
  // A3 was never edited and keeps its value across both saves.
  EXPECT_EQ(text(*again, "S1", "A3"), "1");
}

TEST_F(WorkbookTest, MergesReplaceOverlappingOnesAndLinksReplaceTheirCell) {
  Workbook book = Workbook::create();
  // A1:F1 overlaps A1:C1 and replaces it, while D2:E2 does not overlap and stays, which is why the
  // count below is 2.
  ASSERT_TRUE(book.mergeCells("Sheet1", "A1:C1"));
  ASSERT_TRUE(book.mergeCells("Sheet1", "D2:E2"));
  ASSERT_TRUE(book.mergeCells("Sheet1", "A1:F1"));  // a wider title over the same cells
  // Accepted, but not stored as a merge.
  ASSERT_TRUE(book.mergeCells("Sheet1", "B4"));     // a single cell is no merge
  EXPECT_FALSE(book.mergeCells("Sheet1", "A1:"));
  EXPECT_FALSE(book.setAutoFilter("Sheet1", "A1:"));
  EXPECT_FALSE(book.mergeCells("No such sheet", "A1:B1"));
  ASSERT_TRUE(book.setHyperlink("Sheet1", "A2", "http://a/1"));
  // A second link on A2 replaces the first, relationship included.
  ASSERT_TRUE(book.setHyperlink("Sheet1", "A2", "http://a/2"));
  ASSERT_TRUE(book.save(path("m.xlsx")));
  std::string xml = readEntry(path("m.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_NE(xml.find("<mergeCells count=\"2\"><mergeCell ref=\"D2:E2\"/><mergeCell ref=\"A1:F1\"/></mergeCells>"),
            std::string::npos)
      << xml;
  std::string rels = readEntry(path("m.xlsx"), "xl/worksheets/_rels/sheet1.xml.rels");
  EXPECT_EQ(rels.find("http://a/1"), std::string::npos);
  EXPECT_NE(rels.find("http://a/2"), std::string::npos);
  // Searching again past the first hyperlink must find no second one.
  EXPECT_EQ(xml.find("<hyperlink ", xml.find("<hyperlink ") + 1), std::string::npos) << "one link for A2";
}

TEST_F(WorkbookTest, StylesAreSharedAndChecked) {
  Workbook book = Workbook::create();
  // A positive index, since index 0 is the default format.
  int header = book.createStyle({"FF7F24", HorizontalAlignment::Center});
  EXPECT_GT(header, 0);
  // Case and a leading # do not matter, so this gives the same index.
  EXPECT_EQ(book.createStyle({"#ff7f24", HorizontalAlignment::Center}), header);
  EXPECT_NE(book.createStyle({"FF7F24", HorizontalAlignment::Left}), header);
  // A colour that is not hex is refused with -1.
  EXPECT_EQ(book.createStyle({"orange", HorizontalAlignment::Center}), -1);
  // 99 is no created style, and the next line's whole-sheet range is refused too.
  EXPECT_FALSE(book.setCellStyle("Sheet1", "A1", "B1", 99));
  EXPECT_FALSE(book.setCellStyle("Sheet1", "A1", "XFD1048576", header));
  // Corners may come in either order: B2 to A1 styles A1, B1, A2 and B2.
  ASSERT_TRUE(book.setCellStyle("Sheet1", "B2", "A1", header));
  ASSERT_TRUE(book.save(path("s.xlsx")));
  std::string xml = readEntry(path("s.xlsx"), "xl/worksheets/sheet1.xml");
  for (const char* cell : {"A1", "B1", "A2", "B2"}) {
    EXPECT_NE(xml.find("r=\"" + std::string(cell) + "\" s=\"" + std::to_string(header) + "\""), std::string::npos);
  }
  std::string styles = readEntry(path("s.xlsx"), "xl/styles.xml");
  // The six-digit colour is stored with an FF alpha prefix.
  EXPECT_NE(styles.find("<fgColor rgb=\"FFFF7F24\"/>"), std::string::npos);
  EXPECT_NE(styles.find("<alignment horizontal=\"center\"/>"), std::string::npos);
}

TEST_F(WorkbookTest, DeletingASheetKeepsTheWorkbookConsistent) {
  // The third tab is active, and the second is the first tab shown.
  std::string workbookExtra = "<x:bookViews><x:workbookView activeTab=\"2\" firstSheet=\"1\"/></x:bookViews>";
  auto parts = handMadeWorkbook({"<x:sheetData/>", "<x:sheetData/>", "<x:sheetData/>"}, workbookExtra, "");
  // Defined names come after sheets in the schema.
  std::string& workbookXml = parts[2].second;
  // Names scoped to S2 (localSheetId 1), or referring to S2, must go with it. "later" is scoped to
  // S3, and "kept" is global and refers to S1.
  workbookXml.insert(
      workbookXml.find("</x:workbook>"),
      "<x:definedNames><x:definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">S2!$A$1</x:definedName>"
      "<x:definedName name=\"later\" localSheetId=\"2\">S3!$A$1</x:definedName>"
      "<x:definedName name=\"global\">S2!$B$2</x:definedName>"
      "<x:definedName name=\"kept\">S1!$B$2</x:definedName></x:definedNames>");
  parts.push_back({"xl/worksheets/_rels/sheet2.xml.rels",
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"});
  writeZip(path("d.xlsx"), parts);
  auto book = Workbook::open(path("d.xlsx"));
  ASSERT_TRUE(book) << book.error().message;
  // An unknown name does nothing, and "s2" matches S2 ignoring case.
  book->deleteSheet("absent");
  book->deleteSheet("s2");
  EXPECT_EQ(book->sheetNames(), (std::vector<std::string>{"S1", "S3"}));
  ASSERT_TRUE(book->addSheet("S2"));
  ASSERT_TRUE(book->save(path("e.xlsx")));

  std::string xml = readEntry(path("e.xlsx"), "xl/workbook.xml");
  EXPECT_EQ(xml.find("Print_Area"), std::string::npos);
  EXPECT_EQ(xml.find("\"global\""), std::string::npos);
  // S3 moves from position 2 to 1, so its name's localSheetId and activeTab each drop by one,
  // while firstSheet stays 1 and now points at S3.
  EXPECT_NE(xml.find("name=\"later\" localSheetId=\"1\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("name=\"kept\""), std::string::npos);
  EXPECT_NE(xml.find("activeTab=\"1\" firstSheet=\"1\""), std::string::npos) << xml;
  EXPECT_LT(xml.find("<x:sheets>"), xml.find("<x:definedNames>"));
  std::string types = readEntry(path("e.xlsx"), "[Content_Types].xml");
  std::string rels = readEntry(path("e.xlsx"), "xl/_rels/workbook.xml.rels");
  // No relationship with Id rId2 remains, even after S2 is added again.
  EXPECT_EQ(rels.find("\"rId2\""), std::string::npos);
  EXPECT_EQ(types.find("calcChain"), std::string::npos);
  auto entries = rawEntries(path("e.xlsx"));
  EXPECT_EQ(entries.count("xl/worksheets/_rels/sheet2.xml.rels"), 0u);
  EXPECT_EQ(entries.count("xl/calcChain.xml"), 0u);
  // The new S2 takes the free part name again, listed once in the content types.
  EXPECT_EQ(entries.count("xl/worksheets/sheet2.xml"), 1u);
  EXPECT_EQ(types.find("sheet2.xml"), types.rfind("sheet2.xml"));

  auto again = Workbook::open(path("e.xlsx"));
  ASSERT_TRUE(again) << again.error().message;
  // The re-added sheet comes after the remaining ones.
  EXPECT_EQ(again->sheetNames(), (std::vector<std::string>{"S1", "S3", "S2"}));
  again->deleteSheet("S1");
  again->deleteSheet("S3");
  again->deleteSheet("S2");  // the last sheet stays
  EXPECT_EQ(again->sheetNames(), std::vector<std::string>{"S2"});
}

TEST_F(WorkbookTest, UntouchedEntriesKeepTheirBytes) {
  Workbook book = Workbook::create();
  ASSERT_TRUE(book.addSheet("Two"));
  ASSERT_TRUE(book.addSheet("Three"));
  for (const char* sheet : {"Sheet1", "Two", "Three"}) {
    for (int row = 1; row <= 50; ++row) {
      // row % 7 spreads the fifty values over columns A to G.
      ASSERT_TRUE(book.setCellText(sheet, cellName(row % 7, row), "v" + std::to_string(row)));
    }
  }
  ASSERT_TRUE(book.setHyperlink("Three", "A1", "http://x/"));
  ASSERT_TRUE(book.save(path("first.xlsx")));

  auto reopened = Workbook::open(path("first.xlsx"));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(text(*reopened, "Three", "A7"), "v7");  // reading alone changes nothing
  ASSERT_TRUE(reopened->save(path("same.xlsx")));
  // Saving without edits rewrites no entry: the stored bytes, CRCs and methods all match.
  EXPECT_EQ(rawEntries(path("first.xlsx")), rawEntries(path("same.xlsx")));

  ASSERT_TRUE(reopened->setCellText("Two", "B2", "changed"));
  ASSERT_TRUE(reopened->save(path("second.xlsx")));
  auto before = rawEntries(path("first.xlsx"));
  auto after = rawEntries(path("second.xlsx"));
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [name, raw] : before) {
    // Only the edited sheet Two, stored as sheet2.xml, and the shared strings that hold the new
    // text change.
    if (name == "xl/worksheets/sheet2.xml" || name == "xl/sharedStrings.xml") {
      EXPECT_NE(after[name], raw) << name;
    } else {
      EXPECT_EQ(after[name], raw) << name;
    }
  }
}

TEST_F(WorkbookTest, RefusesFilesThatAreNotReadableWorkbooks) {
  // Each file below must fail Workbook::open with its path and reason in the message.
  std::ofstream(path("text.xlsx")) << "just some text, not a zip archive";
  std::ofstream(path("empty.xlsx"));
  ASSERT_TRUE(Workbook::create().save(path("good.xlsx")));
  {
    std::ifstream in(path("good.xlsx"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Cutting a valid archive in half loses the central directory at its end, so it no longer
    // reads as a zip archive.
    std::ofstream(path("truncated.xlsx"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  writeZip(path("nocontent.xlsx"), {{"hello.txt", "hi"}});
  // Builds the one-sheet fixture with the named part's content replaced.
  auto withPart = [&](const std::string& name, const std::string& replacement) {
    auto parts = handMadeWorkbook({"<x:sheetData/>"}, "", "");
    for (auto& [partName, content] : parts) {
      if (partName == name) {
        content = replacement;
      }
    }
    return parts;
  };
  writeZip(path("noworkbook.xlsx"), {{"[Content_Types].xml", "<Types/>"}});
  // A workbook part whose elements are never closed.
  writeZip(path("badxml.xlsx"), withPart("xl/workbook.xml", "<x:workbook><x:sheets>"));
  // A worksheet target that climbs out of the archive. The next case is an absolute target outside
  // xl/.
  writeZip(path("outside.xlsx"),
           withPart("xl/_rels/workbook.xml.rels",
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/worksheet\" Target=\"../../etc/passwd\"/></Relationships>"));
  writeZip(path("outsidexl.xlsx"),
           withPart("xl/_rels/workbook.xml.rels",
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/worksheet\" Target=\"/docProps/app.xml\"/></Relationships>"));
  auto missingSheet = withPart("xl/worksheets/sheet1.xml", "");
  // pop_back drops the fixture's last part, and the expected reason shows that it is the sheet.
  missingSheet.pop_back();
  writeZip(path("missingsheet.xlsx"), missingSheet);

  // "." is the current directory, which opens as no regular file.
  const std::pair<const char*, const char*> cases[] = {{"absent.xlsx", "No such file"},
                                                       {"text.xlsx", "not a zip archive"},
                                                       {".", "not a regular file"},
                                                       {"empty.xlsx", "not a zip archive"},
                                                       {"truncated.xlsx", "not a zip archive"},
                                                       {"nocontent.xlsx", "[Content_Types].xml is missing"},
                                                       {"noworkbook.xlsx", "no workbook part"},
                                                       {"badxml.xlsx", "malformed XML"},
                                                       {"outside.xlsx", "leaves the archive"},
                                                       {"outsidexl.xlsx", "outside xl/"},
                                                       {"missingsheet.xlsx", "sheet1.xml is missing"}};
  for (auto [file, reason] : cases) {
    auto book = Workbook::open(path(file));
    ASSERT_FALSE(book) << file;
    // Both the file's path and the reason must appear in the message.
    EXPECT_NE(book.error().message.find(path(file)), std::string::npos) << book.error().message;
    EXPECT_NE(book.error().message.find(reason), std::string::npos) << book.error().message;
  }
}

// Makes an entry claim other sizes in both of its headers, as a zip bomb does,
// without the test having to compress hundreds of megabytes.
void claimSizes(const std::string& file, const std::string& entry, std::uint32_t size, std::uint32_t compressed = 0) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  // Patches every header with this signature whose name, read at nameOffset, equals entry.
  auto patch = [&](const std::string& signature, size_t nameOffset, size_t sizeOffset) {
    for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
      if (bytes.compare(at + nameOffset, entry.size(), entry) != 0) {
        continue;
      }
      // Little-endian, like the format; the compressed size comes just before the size.
      std::memcpy(&bytes[at + sizeOffset], &size, sizeof size);
      if (compressed != 0) {
        std::memcpy(&bytes[at + sizeOffset - 4], &compressed, sizeof compressed);
      }
    }
  };
  // Local file header: the name starts at byte 30, the uncompressed size at 22 and the compressed
  // size at 18.
  patch(std::string("PK\x03\x04", 4), 30, 22);
  // Central directory header: the name starts at byte 46, the uncompressed size at 24 and the
  // compressed size at 20.
  patch(std::string("PK\x01\x02", 4), 46, 24);
  // Written back over the same file.
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST_F(WorkbookTest, ABrokenOrOversizedSheetFailsOnUse) {
  // S1 ends inside an open row, but open still succeeds, because the sheet is only parsed when it
  // is used.
  writeZip(path("hostile.xlsx"), handMadeWorkbook({"<x:sheetData><x:row>", "<x:sheetData/>"}, "", ""));
  auto book = Workbook::open(path("hostile.xlsx"));
  ASSERT_TRUE(book) << book.error().message;
  auto broken = book->cellText("S1", "A1");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().message.find("malformed XML"), std::string::npos) << broken.error().message;
  // Sheets that could not be read go out as they came in.
  ASSERT_TRUE(book->save(path("copy.xlsx")));
  EXPECT_EQ(rawEntries(path("hostile.xlsx")), rawEntries(path("copy.xlsx")));

  // Just over the per-part limit, and no more than fifty times its claimed compressed size.
  writeZip(path("large.xlsx"), handMadeWorkbook({"<x:sheetData/>"}, "", ""));
  claimSizes(path("large.xlsx"), "xl/worksheets/sheet1.xml", kMaxPartSize + 1, kMaxPartSize / 50);
  auto large = Workbook::open(path("large.xlsx"));
  // Open accepts the archive, and the size limit is only met when the sheet is read for the edit.
  ASSERT_TRUE(large) << large.error().message;
  auto read = large->setCellText("S1", "A1", "x");
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message.find("too large"), std::string::npos) << read.error().message;
}

TEST_F(WorkbookTest, RefusesZipBombsAndFilesThatAreNotRegular) {
  writeZip(path("ratio.xlsx"), handMadeWorkbook({"<x:sheetData/>", "<x:sheetData/>"}, "", ""));
  // A sheet claiming 0xF0000000 bytes from a few compressed bytes fails the expansion ratio at
  // open.
  claimSizes(path("ratio.xlsx"), "xl/worksheets/sheet2.xml", 0xF0000000u);
  // Many parts, each too small for its ratio to count, together expand too far.
  auto parts = handMadeWorkbook({"<x:sheetData/>"}, "", "");
  const std::string padding(1 << 20, ' ');
  // 1 MiB parts are added while the running total is at most kMaxExpandedTotal, so together they
  // exceed it by up to 1 MiB.
  for (std::uint64_t total = 0; total <= kMaxExpandedTotal; total += padding.size()) {
    parts.push_back({"xl/media/pad" + std::to_string(total) + ".bin", padding});
  }
  writeZip(path("total.xlsx"), parts);
  // A named pipe, and next a symlink to a character device, are both not regular files.
  ASSERT_EQ(::mkfifo(path("fifo.xlsx").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", path("zero.xlsx").c_str()), 0);

  const std::pair<const char*, const char*> cases[] = {{"ratio.xlsx", "xl/worksheets/sheet2.xml would expand"},
                                                       {"total.xlsx", "would expand to more than"},
                                                       {"fifo.xlsx", "not a regular file"},
                                                       {"zero.xlsx", "not a regular file"}};
  for (auto [file, reason] : cases) {
    auto book = Workbook::open(path(file));
    ASSERT_FALSE(book) << file;
    // These are refusals, unlike the damaged files of the earlier test.
    EXPECT_TRUE(book.error().refused) << file;
    EXPECT_NE(book.error().message.find(path(file)), std::string::npos) << book.error().message;
    EXPECT_NE(book.error().message.find(reason), std::string::npos) << book.error().message;
  }
  // A damaged or foreign file is no refusal: callers may set it aside.
  std::ofstream(path("text.xlsx")) << "just some text, not a zip archive";
  EXPECT_FALSE(Workbook::open(path("text.xlsx")).error().refused);
}

TEST_F(WorkbookTest, SaveReplacesAtomicallyAndNamesTheFileOnFailure) {
  Workbook book = Workbook::create();
  ASSERT_TRUE(book.setCellText("Sheet1", "A1", "first"));
  ASSERT_TRUE(book.save(path("w.xlsx")));
  // A distinct mode that the second save must carry over to the replacing file.
  chmod(path("w.xlsx").c_str(), 0640);
  ASSERT_TRUE(book.setCellText("Sheet1", "A1", "second"));
  ASSERT_TRUE(book.save(path("w.xlsx")));
  struct stat info {};
  ASSERT_EQ(stat(path("w.xlsx").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
  auto saved = Workbook::open(path("w.xlsx"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(text(*saved, "Sheet1", "A1"), "second");

  // The message names the path and the system error text.
  auto missingDirectory = book.save(path("no/such/dir.xlsx"));
  ASSERT_FALSE(missingDirectory);
  EXPECT_NE(missingDirectory.error().message.find(path("no/such/dir.xlsx")), std::string::npos);
  EXPECT_NE(missingDirectory.error().message.find("No such file or directory"), std::string::npos);
  // A directory stands where the file should go: the save fails and the directory survives.
  std::filesystem::create_directory(path("taken.xlsx"));
  auto overDirectory = book.save(path("taken.xlsx"));
  ASSERT_FALSE(overDirectory);
  EXPECT_TRUE(std::filesystem::is_directory(path("taken.xlsx")));
  // Only w.xlsx and taken.xlsx remain in the scratch directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 2) << "no temporary file left";
}

}  // namespace
}  // namespace platform::xlsx
