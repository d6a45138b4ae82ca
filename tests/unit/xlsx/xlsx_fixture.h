/*
 * Test helpers for the xlsx code: a gtest fixture that gives each test a fresh temporary
 * directory, a writer that packs named entries into an archive file through ZipContainer, a reader
 * that pulls one entry back out, and a builder for the parts of a minimal workbook.
 * handMadeWorkbook returns (name, content) pairs of the same type writeZip takes, so its result
 * can go straight into a file under path(...). SetUp and writeZip report failure through gtest
 * fatal assertions, which end only the helper they are in.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/xlsx/zip_container.h"

namespace platform::xlsx::testing {

// A scratch directory per test, removed afterwards unless the test failed.
class ScratchTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must end in exactly six X
    // characters and the string's own buffer is passed as writable storage.
    std::string pattern = (std::filesystem::temp_directory_path() / "xlsx_test.XXXXXX").string();
    // A null return means no directory was made; gtest then skips the test body, and TearDown
    // leaves m_dir alone because HasFailure is true.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Read back only after mkdtemp has filled in the suffix, so it names the directory that now
    // exists.
    m_dir = pattern;
  }
  void TearDown() override {
    // A failing test keeps its directory and files for inspection; a passing one removes it with
    // everything written beneath it.
    if (!HasFailure()) {
      std::filesystem::remove_all(m_dir);
    }
  }
  // Joins with a plain slash; subdirectories inside name are not created here.
  std::string path(const std::string& name) const { return m_dir + "/" + name; }
  // Path of this test's directory, set in SetUp and empty if creation failed.
  std::string m_dir;
};

// Writes an archive of the given entries, in order, to a file.
inline void writeZip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<ZipEntryToWrite> toWrite;
  for (const auto& [name, content] : entries) {
    // Each entry points into the caller's entries rather than copying the content, so those
    // strings must stay alive until the write below; every entry passes -1 unchanged.
    toWrite.push_back({name, &content, -1});
  }
  // Entries are written in the order given; on an error the test fails and the helper returns
  // before any file is opened.
  auto bytes = ZipContainer::empty().write(toWrite);
  ASSERT_TRUE(bytes) << bytes.error().message;
  // Binary mode, so no byte of the archive is translated on the way out.
  FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes->data(), 1, bytes->size(), out);
  std::fclose(out);
}

// Reads one entry of an archive file; empty text when it cannot.
inline std::string readEntry(const std::string& file, const std::string& name) {
  auto zip = ZipContainer::openFile(file);
  // A missing or unreadable archive and a missing entry all give the empty string, which looks the
  // same as an entry that is really empty.
  if (!zip) {
    return {};
  }
  auto content = zip->read(name);
  return content ? *content : std::string();
}

// The parts of a small hand-made workbook whose sheets are given as XML bodies
// (the content of <worksheet>, with prefix x: bound to the main namespace).
inline std::vector<std::pair<std::string, std::string>> handMadeWorkbook(const std::vector<std::string>& sheetBodies,
                                                                         const std::string& workbookExtra,
                                                                         const std::string& sharedStrings) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
      "<Override PartName=\"/xl/calcChain.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>";
  std::string sheets, rels;
  // Sheets are numbered from 1: body n becomes sheet Sn with sheetId n, relationship rIdn and part
  // xl/worksheets/sheetn.xml, so two bodies give S1 (rId1) and S2 (rId2).
  for (size_t i = 1; i <= sheetBodies.size(); ++i) {
    std::string n = std::to_string(i);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    sheets += "<x:sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels +=
        "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
  }
  types += "</Types>";
  // Shared strings and the calc chain use fixed ids rId90 and rId91, which stay clear of the sheet
  // ids as long as fewer than 90 bodies are given.
  rels += "<Relationship Id=\"rId90\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  rels += "<Relationship Id=\"rId91\" Type=\"" + rel + "/calcChain\" Target=\"calcChain.xml\"/>";
  // workbookExtra lands just before <x:sheets>, sharedStrings is the raw body of <x:sst>, and the
  // calc chain always holds a single entry for A1.
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml", types},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + main + "\" xmlns:r=\"" + rel + "\">" + workbookExtra +
                              "<x:sheets>" + sheets + "</x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
           "</Relationships>"},
      {"xl/sharedStrings.xml", "<x:sst xmlns:x=\"" + main + "\">" + sharedStrings + "</x:sst>"},
      {"xl/calcChain.xml", "<calcChain xmlns=\"" + main + "\"><c r=\"A1\" i=\"1\"/></calcChain>"},
  };
  // Sheet parts follow the fixed parts in sheet order, each wrapping its body in a worksheet that
  // declares the x and r prefixes.
  for (size_t i = 1; i <= sheetBodies.size(); ++i) {
    parts.push_back(
        {"xl/worksheets/sheet" + std::to_string(i) + ".xml",
         "<x:worksheet xmlns:x=\"" + main + "\" xmlns:r=\"" + rel + "\">" + sheetBodies[i - 1] + "</x:worksheet>"});
  }
  return parts;
}

}  // namespace platform::xlsx::testing
