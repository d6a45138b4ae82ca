// The readers that turn an image's lists and package database into a package map.
#include <gtest/gtest.h>

#include "imgdelta/dpkg_status.h"
#include "imgdelta/iso_file.h"
#include "imgdelta/iso_pkg_map.h"
#include "imgdelta/source_lookup.h"

// Lets gtest print a PkgInfo as source, version and install size when a comparison fails; its
// relations are not printed.
void PrintTo(const PkgInfo& info, std::ostream* out) {
  *out << "{" << info.source << ", " << info.version << ", " << info.install_size << "}";
}

// Words are split on single spaces only. Two blanks make an empty word, a newline stays inside a
// word, and fewer than two words give an empty result.
TEST(ArchFromDiskInfo, TakesTheNextToLastBlankSeparatedWord) {
  EXPECT_EQ(archFromDiskInfo("a b c\n"), "b");
  EXPECT_EQ(archFromDiskInfo("a b  c\n"), "");  // the empty word between two blanks
  EXPECT_EQ(archFromDiskInfo("single\n"), "");
  EXPECT_EQ(archFromDiskInfo(""), "");
  EXPECT_EQ(archFromDiskInfo("a b\nc d"), "b\nc");  // line ends do not separate
}

// Reading starts after the first line beginning with appId and stops at the next such line. Blank
// lines are skipped, and spaces and tabs both separate words. The version is the third word, or
// the second when the third is no version ("X2 2.0 Y"). A line with neither ("X3 Y Z") is dropped.
// Keys get ":QZPkg" appended, and source and size stay empty.
TEST(AppList, ReadsVersionFromThirdThenSecondWordOfFirstTableOnly) {
  PkgMap map;
  addAppEntries(
      "junk before\nappId name version\nX Y 1.0\nX2 2.0 Y\nX3 Y Z\n\n  X4\t4.0  \nX5 5\n"
      "appId again\nX6 Y 6.0\n",
      map);
  EXPECT_EQ(map, (PkgMap{{"X:QZPkg", {"", "1.0", ""}},
                         {"X2:QZPkg", {"", "2.0", ""}},
                         {"X4:QZPkg", {"", "4.0", ""}},
                         {"X5:QZPkg", {"", "5", ""}}}));
}

// Without an appId line nothing is read. A last line counts only when a newline ends it, so "Z Y
// 2.0" is dropped.
TEST(AppList, NeedsAppIdAndSkipsAnUnterminatedLastLine) {
  PkgMap map;
  addAppEntries("X Y 1.0\n", map);
  EXPECT_TRUE(map.empty());
  addAppEntries("appId a b\nX Y 1.0\nZ Y 2.0", map);
  EXPECT_EQ(map, (PkgMap{{"X:QZPkg", {"", "1.0", ""}}}));
}

// Names and versions pair up as alternating words across lines and whitespace. The ":amd64"
// qualifier is stripped when it matches the given architecture, a trailing unpaired word is
// dropped, and with no tool the source and size stay empty.
TEST(PackageList, PairsWordsAndDropsTheArchQualifier) {
  PkgMap map;
  addPackageListEntries("  libc6:amd64 2.31-13\n\tbash\n5.1-2 odd", "amd64", "", map);
  EXPECT_EQ(map, (PkgMap{{"libc6", {"", "2.31-13", ""}}, {"bash", {"", "5.1-2", ""}}}));
}

// A name that is not a valid package name is stored with itself as source and no size, and the
// tool is not run for it. An invalid architecture argument also makes lookupSource fall back to
// the name.
TEST(PackageList, BadNamesAndArchitecturesNeverReachTheTool) {
  // The stand-in answers every name it is asked about with "<name>-src".
  const std::string tool = KIT_SOURCE_DIR "/tests/world/images/show_tool";
  PkgMap map;
  addPackageListEntries("--help 1.0 Bad_Name 2.0 good:amd64 3.0", "amd64", tool, map);
  EXPECT_EQ(map, (PkgMap{{"--help", {"--help", "1.0", ""}},
                         {"Bad_Name", {"Bad_Name", "2.0", ""}},
                         {"good", {"good-src", "3.0", "40"}}}));
  EXPECT_EQ(lookupSource(tool, "good", "").source, "good-src");
  EXPECT_EQ(lookupSource(tool, "good", "../x").source, "good");
}

// Only the first deb822 stanza of the output reaches the parser.
SourceAndSize parsed(const std::string& name, const std::string& output) {
  return parseShowRecord(name, platform::firstDeb822Stanza(output));
}

// A missing Source falls back to the package name. A version in parentheses after the source is
// dropped, and fields of later records are ignored.
TEST(ShowRecord, ReadsTheFirstRecordsFields) {
  EXPECT_EQ(parsed("libc6", "").source, "libc6");
  auto first = parsed("libc6",
                      "Package: libc6\nSource: glibc (2.31-13)\nInstalled-Size: 12997\n\n"
                      "Package: libc6\nSource: other\n");
  EXPECT_EQ(first.source, "glibc");
  EXPECT_EQ(first.size, "12997");
  // apt show writes the size with its unit; the number is the first word.
  EXPECT_EQ(parsed("p", "Package: p\nInstalled-Size: 16.4 kB\n").size, "16.4");
}

// PkgRelations holds Provides, Replaces and Breaks in that order. A folded continuation line is
// joined with one space, and Conflicts and later records are not read.
TEST(ShowRecord, RelationFieldsComeFromTheWholeFirstRecord) {
  auto record = parsed("libssl3t64",
                       "Package: libssl3t64\nSource: openssl\nVersion: 3.3.1-1\nInstalled-Size: 8\n"
                       "Replaces: libssl3\nProvides: libssl3 (= 3.3.1-1)\nBreaks: ssh (<< 1:9),\n"
                       " libssl3 (<< 3.3.1-1)\nDescription: x\n\nPackage: libssl3t64\nConflicts: y\n"
                       "Replaces: other\n");
  EXPECT_EQ(record.relations, (PkgRelations{"libssl3 (= 3.3.1-1)", "libssl3", "ssh (<< 1:9), libssl3 (<< 3.3.1-1)"}));
}

// A record is kept only when its Status ends in "ok installed", whether it is marked install or
// hold. A later record for the same package replaces the earlier one, so plain ends at 1.1, and a
// missing Source becomes the package name.
TEST(DpkgStatus, KeepsInstalledAndHeldRecordsWithTheirFields) {
  PkgMap map;
  addStatusEntries(
      "Package: libc6\nStatus: install ok installed\nSource: glibc (2.31-13)\nVersion: 2.31-13\n"
      "Installed-Size: 12997\nDescription: x\n continued\n\n"
      "Package: plain\nVersion: 1.0\nStatus: install ok installed\n\n"
      "Package: gone\nStatus: deinstall ok config-files\nVersion: 0.9\n\n"
      "Package: half\nStatus: install ok half-installed\nVersion: 0.8\n\n"
      "Package: nostatus\nVersion: 0.7\n\n"
      "Package: held\nStatus: hold ok installed\nVersion: 3\n\n"
      "Package: plain\nStatus: install ok installed\nVersion: 1.1\n",
      map);
  EXPECT_EQ(
      map,
      (PkgMap{{"libc6", {"glibc", "2.31-13", "12997"}}, {"plain", {"plain", "1.1", ""}}, {"held", {"held", "3", ""}}}));
}

// CRLF line ends are accepted, and the "(4)" after the source is dropped, as in show records.
TEST(DpkgStatus, ReadsRecordsAsStanzas) {
  PkgMap map;
  // A repeated field counts once, the first; names are exact, so a field that
  // only ends in a known name, or one in a folded description, is not it.
  addStatusEntries(
      "Package: a\nStatus: install ok installed\nVersion: 1\nX-Source: t\nDescription: d\n Source: u\n"
      "Installed-Size: 2\nVersion: 9\n\n"
      "Package: b\r\nStatus: install ok installed\r\nSource: s (4)\r\nVersion: 5\r\n",
      map);
  EXPECT_EQ(map, (PkgMap{{"a", {"a", "1", "2"}}, {"b", {"s", "5", ""}}}));
}

// Relation fields that are not given stay empty, and the folded Breaks "x,\n y" becomes "x, y".
TEST(DpkgStatus, KeepsTheRelationFieldsOfARecord) {
  PkgMap map;
  addStatusEntries(
      "Package: libbar2t64\nStatus: install ok installed\nSource: bar\nVersion: 1.5\nInstalled-Size: 2\n"
      "Provides: libbar2\nReplaces: libbar2\nDescription: d\n\n"
      "Package: other\nStatus: install ok installed\nVersion: 1\nBreaks: x,\n y\n",
      map);
  EXPECT_EQ(map["libbar2t64"].relations, (PkgRelations{"libbar2", "libbar2", ""}));
  EXPECT_EQ(map["other"].relations, (PkgRelations{"", "", "x, y"}));
}
