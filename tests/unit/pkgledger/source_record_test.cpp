/*
 * Tests the functions that pick and read apt stanzas for a source package. fetchedSourceStanza
 * chooses among apt-cache showsrc stanzas, and binaryStanzaOf finds the binary stanza built from a
 * given source version. applySourceStanza and appendDependencySource fill a sourceInfo record, and
 * the Package-List helpers tell whether a binary is shown on an architecture. Every input is first
 * parsed with platform::parseDeb822 or firstDeb822Stanza, so these tests also rely on that parser
 * splitting stanzas at blank lines.
 */
#include "pkgledger/source_record.h"

#include <gtest/gtest.h>

#include "pkgledger/package_list.h"
#include "pkgledger/stanza_choice.h"

namespace {

// Trixie's glibc as apt-cache showsrc prints it: kept old versions marked
// Extra-Source-Only come first, and the fetched one is neither first nor last.
const char* const kGlibcStanzas =
    "Package: glibc\nVersion: 2.40-5\nExtra-Source-Only: yes\n\n"
    "Package: glibc\nVersion: 2.41-12+deb13u5\nBinary: libc6\n\n"
    "Package: glibc\nVersion: 2.41-12\n\n"
    "Package: glibc\nVersion: 2.41-13\nExtra-Source-Only: yes\n\n"
    "Package: glibc\nVersion: 2.41-12+deb13u6\nBinary: libc6, libc6-udeb\n\n"
    "Package: glibc\nVersion: 2.41-12+deb13u6\nBinary: a-later-duplicate\n";

// 2.41-13 is the highest version in the glibc text, but it is marked Extra-Source-Only: yes and so
// is passed over. Two stanzas then tie at 2.41-12+deb13u6, and the Binary check proves the earlier
// one in text order wins the tie.
TEST(FetchedSourceStanza, TakesTheHighestVersionThatIsNotExtraSourceOnly) {
  const auto stanzas = platform::parseDeb822(kGlibcStanzas);
  const platform::Deb822Stanza* chosen = fetchedSourceStanza(stanzas);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->fieldOr("Version"), "2.41-12+deb13u6");
  EXPECT_EQ(chosen->fieldOr("Binary"), "libc6, libc6-udeb");  // the first of equal versions

  // dpkg order, not text order; epochs count.
  const auto ordered = platform::parseDeb822(
      "Package: a\nVersion: 1.10-1\n\nPackage: a\nVersion: 1.9-1\n\n"
      "Package: a\nVersion: 1:0.1-1\nExtra-Source-Only: no\n");
  // 1:0.1-1 beats 1.10-1 and 1.9-1 only because its epoch 1 outranks their implied epoch 0.
  // Extra-Source-Only: no does not count as kept, so that stanza stays a candidate.
  EXPECT_EQ(fetchedSourceStanza(ordered)->fieldOr("Version"), "1:0.1-1");
  // Only kept ones: the highest of them rather than nothing.
  const auto kept = platform::parseDeb822(
      "Package: a\nVersion: 2\nExtra-Source-Only: yes\n\n"
      "Package: a\nVersion: 3\nExtra-Source-Only: yes\n");
  // When every stanza is marked kept, the fallback is the highest of them, 3, so a caller still
  // gets a stanza.
  EXPECT_EQ(fetchedSourceStanza(kept)->fieldOr("Version"), "3");
  // Text holding only apt's warning for an unknown package yields nullptr, which callers must
  // check before dereferencing.
  EXPECT_EQ(fetchedSourceStanza(platform::parseDeb822("W: Unable to locate package x\n")), nullptr);
}

// A stanza matches on both source name and source version, read from the Source field or, when
// that is absent, from Package and Version.
TEST(BinaryStanzaOf, TakesTheStanzaBuiltFromTheSourceVersion) {
  // apt-cache show lists every version, the newest first; a binNMU names its
  // source version in parentheses; a binary of another source may share the name.
  const auto stanzas = platform::parseDeb822(
      "Package: libfoo1\nArchitecture: amd64\nVersion: 1.1-1\nSource: libfoo\nDepends: new\n\n"
      "Package: libfoo1\nArchitecture: amd64\nVersion: 1.0-1+b2\nSource: libfoo (1.0-1)\nDepends: old\n\n"
      "Package: libfoo1\nArchitecture: amd64\nVersion: 0.9-1\nSource: other\n\n"
      "Package: libfoo\nArchitecture: all\nVersion: 0.8\n");
  // Each row holds a source name and version to look up, and the Version of the stanza expected
  // back.
  const struct {
    std::string sourceName;
    std::string sourceVersion;
    std::string version;  // empty: none
  } cases[] = {
      {"libfoo", "1.1-1", "1.1-1"}, {"libfoo", "1.0-1", "1.0-1+b2"}, {"libfoo", "0.9-1", ""},
      {"other", "0.9-1", "0.9-1"},  {"libfoo", "0.8", "0.8"},        {"libfoo", "", ""},
  };
  // Traced: libfoo 1.0-1 finds 1.0-1+b2 through the version in parentheses. libfoo 0.9-1 finds
  // nothing because that stanza's Source is other. libfoo 0.8 matches the Source-less libfoo
  // stanza by its own name and Version. An empty source version matches no stanza.
  for (const auto& c : cases) {
    const platform::Deb822Stanza* stanza = binaryStanzaOf(stanzas, c.sourceName, c.sourceVersion);
    EXPECT_EQ(stanza == nullptr ? "" : std::string(stanza->fieldOr("Version")), c.version)
        << c.sourceName << " " << c.sourceVersion;
  }
}

// The folded Binary value is joined across its continuation line and split at commas into four
// names.
TEST(ApplySourceStanza, ReadsFoldedFieldsWhole) {
  // Debian's Sources fold long Binary and Build-Depends fields.
  const auto stanza = platform::firstDeb822Stanza(
      "Package: libfoo\n"
      "Binary: libfoo1, libfoo-dev,\n foo-common, libfoo-doc\n"
      "Version: 1.0-1\n"
      "Maintainer: Foo Maintainer <foo@example.org>\n"
      "Build-Depends:\n debhelper-compat (= 13),\n libbar-dev [amd64] <!nocheck> | libbaz-dev\n"
      "Homepage: https://example.org/libfoo\n"
      "Package-List:\n foo-common deb misc optional arch=all\n");
  sourceInfo record;
  applySourceStanza(stanza, record);
  EXPECT_EQ(record.SourceName, "libfoo");
  EXPECT_EQ(record.Version, "1.0-1");
  EXPECT_EQ(record.Binary, (std::vector<std::string>{"libfoo1", "libfoo-dev", "foo-common", "libfoo-doc"}));
  EXPECT_EQ(record.Homepage, "https://example.org/libfoo");
  EXPECT_EQ(record.Maintainer, "Foo Maintainer <foo@example.org>");
  // Only package names survive: the version constraint (= 13), the architecture list [amd64] and
  // the profile <!nocheck> are dropped, and both sides of the | alternative are kept.
  EXPECT_EQ(record.BuildDepends, (std::vector<std::string>{"debhelper-compat", "libbar-dev", "libbaz-dev"}));
  // A field missing from the stanza leaves its list empty rather than failing.
  EXPECT_TRUE(record.BuildDependsIndep.empty());
}

// The first case takes glibc and the version in its parentheses. The second takes bar and the
// stanza's own Version. In the third, the indented Source line is only a continuation of
// Description, so the dependency name passed in, foo-common, stands as the source with the
// stanza's Version.
TEST(AppendDependencySource, TakesTheSourceNameOrTheDependencyItselfAndTheFirstVersion) {
  const struct {
    std::string stanza;
    std::string source;
    std::string version;
  } cases[] = {
      {"Package: libc6\nSource: glibc (2.31-13)\nVersion: 2.31-13+b1", "glibc", "2.31-13"},
      {"Package: libbar2\nSource: bar\nVersion: 1:2.1", "bar", "1:2.1"},
      {"Package: foo-common\nVersion: 1.1-1\nDescription: x\n Source: not a field", "foo-common", "1.1-1"},
  };
  for (const auto& c : cases) {
    sourceInfo record;
    record.DependsSourceVersions["bar"] = "1:2.0";  // a dependency before named bar already
    appendDependencySource(platform::firstDeb822Stanza(c.stanza), "foo-common", record);
    EXPECT_EQ(record.DependsSource, std::vector<std::string>{c.source}) << c.stanza;
    EXPECT_EQ(record.DependsSourceVersions[c.source], c.source == "bar" ? "1:2.0" : c.version) << c.stanza;
  }
}

// Checks parsing of Package-List lines, plus shownOn and packageListArchitecture, against amd64 as
// the native architecture.
TEST(PackageList, TellsWhichBinariesAptShowsHereAndTheirArchitecture) {
  // Lines of glibc's and zlib's real Package-List.
  const auto entries = parsePackageList(
      "\nlibc6 deb libs optional arch=amd64,arm64,i386 profile=!stage1\n"
      "libc6-udeb udeb debian-installer optional arch=amd64,arm64 profile=!noudeb,!stage1\n"
      "libc0.3 deb libs optional arch=hurd-i386,hurd-amd64 profile=!stage1\n"
      "libc6-i386 deb libs optional arch=amd64,x32\n"
      "glibc-doc deb doc optional arch=all\n"
      "zlib1g deb libs optional arch=any\n"
      "lib64z1 deb libs optional arch=linux-any-but-not-this,s390x\n"
      "old-style deb libs optional\n"
      "broken\n");
  // Nine lines plus a leading blank give eight entries: the blank line and the one-word broken
  // line are both dropped.
  ASSERT_EQ(entries.size(), 8u);
  // Each row gives a binary's name, whether amd64 shows it, and the architecture reported for it.
  const struct {
    std::string name;
    bool shown;
    std::string architecture;
  } cases[] = {
      {"libc6", true, "amd64"},
      {"libc6-udeb", false, "amd64"},
      {"libc0.3", false, "hurd-i386"},
      {"libc6-i386", true, "amd64"},
      {"glibc-doc", true, "all"},
      {"zlib1g", true, "amd64"},
      {"lib64z1", false, "linux-any-but-not-this"},
      {"old-style", true, ""},
  };
  // As traced here, shownOn ignores profile= restrictions and hides a udeb even when amd64 is
  // listed. packageListArchitecture gives amd64 for arch=any and all for arch=all. It gives the
  // first listed name when amd64 is absent, and an empty string when there is no arch= field.
  for (const auto& c : cases) {
    const PackageListEntry* entry = findPackageListEntry(entries, c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(shownOn(*entry, "amd64"), c.shown) << c.name;
    EXPECT_EQ(packageListArchitecture(*entry, "amd64"), c.architecture) << c.name;
  }
  EXPECT_EQ(findPackageListEntry(entries, "libc6")->type, "deb");
  EXPECT_EQ(findPackageListEntry(entries, "libc6-udeb")->type, "udeb");
  // An unknown binary name gives nullptr, not an empty entry.
  EXPECT_EQ(findPackageListEntry(entries, "nosuch"), nullptr);
  // An unknown native architecture shows no architecture-bound package.
  EXPECT_FALSE(shownOn(*findPackageListEntry(entries, "libc6"), ""));
}

}  // namespace
