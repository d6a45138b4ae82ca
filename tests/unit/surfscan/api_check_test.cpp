// Pieces of the per-package check: names derived from versions, the export
// header search inputs, the report text and the change-list source map.
#include "surfscan/api_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/deb822.h"
#include "platform/file_util.h"
#include "platform/temporary_directory.h"
#include "surfscan/api_change_list.h"
#include "surfscan/check_paths.h"
#include "surfscan/package_tool.h"

namespace {

TEST(ApiCheck, NamesDerivedFromVersions) {
  struct Case {
    const char* version;
    const char* fetch;
    const char* tree;
    const char* descriptor;
  };
  // Traced for 2:1.4-3+b1: the fetch version drops only the one-digit binNMU suffix (2:1.4-3), the
  // tree name drops the epoch and the revision after the last hyphen (foo-1.4), and the descriptor
  // drops the epoch but keeps the revision (foo_1.4-3.dsc); 2.0-beta-1 loses only -1 from its tree
  // name, and +b12 is kept as in the unpack names.
  const Case cases[] = {
      {"2:1.4-3+b1", "2:1.4-3", "d/foo-1.4", "d/foo_1.4-3.dsc"},
      {"2:1.5-1", "2:1.5-1", "d/foo-1.5", "d/foo_1.5-1.dsc"},
      {"1", "1", "d/foo-1", "d/foo_1.dsc"},
      {"+b1", "", "d/foo-", "d/foo_.dsc"},
      {"2.0-beta-1", "2.0-beta-1", "d/foo-2.0-beta", "d/foo_2.0-beta-1.dsc"},
      {"3.2+b1", "3.2", "d/foo-3.2", "d/foo_3.2.dsc"},  // binNMU of a native package
      {"1.0-1+b12", "1.0-1+b12", "d/foo-1.0", "d/foo_1.0-1+b12.dsc"},
      {"1:2.0", "1:2.0", "d/foo-2.0", "d/foo_2.0.dsc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fetchVersion(c.version), c.fetch) << c.version;
    EXPECT_EQ(sourceTreePath("d", "foo", c.version), c.tree) << c.version;
    EXPECT_EQ(descriptorPath("d", "foo", c.version), c.descriptor) << c.version;
  }
  // The label joins the name, the old version, an arrow and the new version, each as given.
  EXPECT_EQ(checkLabel("foo", "2:1.4-3+b1", "2:1.5-1"), "foo 2:1.4-3+b1 --> 2:1.5-1");
}

TEST(ApiCheck, BinaryField) {
  // Only the first line of the Binary field comes back, without its continuation line.
  EXPECT_EQ(binaryFieldLine("Format: 3.0\nBinary: libfoo1, libfoo-dev,\n foo-more-dev\nArchitecture: any\n"),
            "libfoo1, libfoo-dev,");
  // With no Binary field the first line comes back whole.
  EXPECT_EQ(binaryFieldLine("no field here\nsecond\n"), "no field here");
  // A signed descriptor, and a field name that only ends in "Binary".
  EXPECT_EQ(binaryFieldLine("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\nFormat: 3.0 (quilt)\n"
                            "Source: foo\nX-Binary: libx-dev\nBinary: libfoo1, libfoo-dev\n\n"
                            "-----BEGIN PGP SIGNATURE-----\n"),
            "libfoo1, libfoo-dev");
}

TEST(ApiCheck, BinaryVersionBuiltFromTheSourceVersion) {
  const std::vector<platform::Deb822Stanza> stanzas = platform::parseDeb822(
      "Package: zlib1g-dev\nSource: zlib\nVersion: 1:1.3-1+deb13u1\n\n"
      "Package: zlib1g-dev\nSource: zlib\nVersion: 1:1.2.13-1\n\n"
      "Package: libbar-dev\nSource: bar (1:2.0)\nVersion: 1:2.0+b1\n\n"
      "Package: libbar-dev\nSource: bar\nVersion: 1:2.1\n\n"
      "Package: other-dev\nSource: elsewhere\nVersion: 1:1.2.13-1\n");
  struct Case {
    const char* package;
    const char* source;
    const char* version;
    const char* expected;
  };
  // A binary version counts when its stanza names the same package and source and equals the
  // source version or, in these cases, adds a +b1 or +deb13u1 suffix to it; the source in "bar
  // (1:2.0)" is read without its version, so 1:1.3-1 finds the stanza with 1:1.3-1+deb13u1.
  const Case cases[] = {
      {"zlib1g-dev", "zlib", "1:1.2.13-1", "1:1.2.13-1"},    // the same version
      {"libbar-dev", "bar", "1:2.0", "1:2.0+b1"},            // a binNMU of it
      {"zlib1g-dev", "zlib", "1:1.3-1", "1:1.3-1+deb13u1"},  // binaries of a later point release
      {"other-dev", "zlib", "1:1.2.13-1", ""},               // another source's package
      {"missing-dev", "zlib", "1:1.2.13-1", ""},             // not built for this architecture
  };
  for (const Case& c : cases) {
    EXPECT_EQ(builtBinaryVersion(stanzas, c.package, c.source, c.version), c.expected) << c.package << c.version;
  }
}

TEST(ApiCheck, EachSideKeepsItsOwnExportHeaders) {
  const InstalledHeaders oldSide{{"lz4.h"}, {}, true};
  const InstalledHeaders newSide{{"lz4.h", "lz4file.h"}, {}, true};
  const InstalledHeaders unfetched{{}, {"liblz4-dev 1.10.0-4"}, true};
  const InstalledHeaders none{};
  const auto sides = [](const ExportHeaders& e) { return std::make_pair(e.oldHeaders, e.newHeaders); };
  using Sides = std::pair<std::vector<std::string>, std::vector<std::string>>;
  // A side with its own header list keeps it, a side with none borrows the other side's, and when
  // neither has one both become a single empty entry, which the comparison reads as counting every
  // path.
  EXPECT_EQ(sides(exportHeaders(oldSide, newSide)), (Sides{{"lz4.h"}, {"lz4.h", "lz4file.h"}}));
  EXPECT_EQ(sides(exportHeaders(oldSide, unfetched)), (Sides{{"lz4.h"}, {"lz4.h"}}));
  EXPECT_EQ(sides(exportHeaders(none, none)), (Sides{{""}, {""}}));
  EXPECT_EQ(sides(exportHeaders(unfetched, unfetched)), (Sides{{""}, {""}}));
}

TEST(ApiCheck, InstalledHeadersPlacedInTheTree) {
  const auto directory = platform::TemporaryDirectory::create("/tmp/api-check-test.XXXXXX");
  ASSERT_TRUE(directory);
  const std::string root = directory->path();
  const auto write = [&](const std::string& path, const std::string& text) {
    ASSERT_TRUE(platform::makeDirectories(root + "/" + path.substr(0, path.rfind('/'))));
    std::ofstream(root + "/" + path) << text;
  };
  // As installed: a header the tree holds alike, a generated one, one of
  // several same-named files, and one whose one tree file differs.
  write("deb/usr/include/libxml/parser.h", "int parse(void);\n");
  write("deb/usr/include/sqlite3.h", "int sqlite3_new(void);\n");
  write("deb/usr/include/x86_64-linux-gnu/ffitarget.h", "#define X86\n");
  write("deb/usr/include/ffi.h", "int ffi_call(void);\n");
  write("tree/include/libxml/parser.h", "int parse(void);\n");
  write("tree/src/x86/ffitarget.h", "#define X86_OLD\n");
  write("tree/src/arm/ffitarget.h", "#define ARM\n");
  write("tree/msvc/ffi.h", "int stale(void);\n");
  write("tree/debian/control", "");
  // Each installed header is matched by file name in the tree: one identical tree file keeps its
  // tree path (include/libxml/parser.h), one differing file is overwritten in place (msvc/ffi.h),
  // and no match or several matches (sqlite3.h, the two ffitarget.h) put a copy under
  // debian/installed-headers. Returned paths are relative to the tree.
  std::vector<std::string> paths = placeInstalledHeaders(root + "/deb/usr/include", root + "/tree");
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"debian/installed-headers/usr/include/sqlite3.h",
                                             "debian/installed-headers/usr/include/x86_64-linux-gnu/ffitarget.h",
                                             "include/libxml/parser.h", "msvc/ffi.h"}));
  EXPECT_EQ(platform::readWholeFile(root + "/tree/msvc/ffi.h").value_or(""), "int ffi_call(void);\n");
  // With two same-named files in the tree, neither is touched.
  EXPECT_EQ(platform::readWholeFile(root + "/tree/src/arm/ffitarget.h").value_or(""), "#define ARM\n");
}

TEST(ApiCheck, ReportTextPerPath) {
  const ApiChangeMap changes = {
      {"include/a.h", {{"[Add_fun]", "int f(void)"}, {"[Chg_struct]", "<s> below\n\t\tadd [x]"}}},
      {"odd : path", {{"[Del_fun]", "g"}}},
      {"empty.h", {}},
  };
  // Paths print in map order, so empty.h comes first with only its header line, and each entry
  // prints as flag, " : ", data; the path that contains " : " prints as a bare line with no CHECK
  // CHANGE header.
  EXPECT_EQ(formatApiChanges(changes),
            "\n\t--- CHECK CHANGE IN <empty.h> ---\n"
            "\n\t--- CHECK CHANGE IN <include/a.h> ---\n"
            "[Add_fun] : int f(void)\n"
            "[Chg_struct] : <s> below\n\t\tadd [x]\n"
            "odd : path\n"
            "[Del_fun] : g\n");
}

// Maps package names to source names for sourceMapFromText: libfoo's three binaries share one
// source, libqux2 has a source of another name, app2's source contains a colon, and any other name
// is its own source.
std::string fakeSource(const std::string& name) {
  if (name == "libfoo1" || name == "libfoo-dev" || name == "libfoo1t64") {
    return "libfoo";
  }
  if (name == "libqux2") {
    return "qux-ng";
  }
  if (name == "app2") {
    return "app2:QZPkg";
  }
  return name;
}

TEST(ApiCheck, ChangeListSourceMap) {
  const std::string list =
      "Upgrade libfoo1 1.0-1 -> 1.1-1\n"
      "Upgrade  libfoo-dev\t1.0-2 -> 1.1-2\r\n"
      "Install bar 2.0\n"
      "upgrade baz 1 -> 2\n"
      "Upgrade too many words -> here\n"
      "\n"
      "Upgrade odd:QZPkg 1 -> 2\n"
      "Upgrade baz 3.2 => 3.2+b1";
  // Only lines of the form "Upgrade name old -> new" (or =>) count, with extra spaces or tabs and
  // a trailing CR allowed; Install, lowercase upgrade and extra words are skipped, and a source
  // name containing a colon is dropped. libfoo1 and libfoo-dev share a source, so the later line's
  // pair 1.0-2 1.1-2 is kept.
  EXPECT_EQ(sourceMapFromText(list, &fakeSource), (SourceMap{{"libfoo", "1.0-2 1.1-2"}, {"baz", "3.2 3.2+b1"}}));

  // A renamed package's two names: one source is checked once; two sources each.
  EXPECT_EQ(sourceMapFromText("Upgrade libfoo1 1.0-1 -> libfoo1t64 1.1-1\n"
                              "Upgrade libqux1 1 -> libqux2 2\n"
                              "Upgrade app1 1 -> app2 2\n",
                              &fakeSource),
            (SourceMap{{"libfoo", "1.0-1 1.1-1"}, {"libqux1", "1 2"}, {"qux-ng", "1 2"}, {"app1", "1 2"}}));

  // The Source field's first word is taken, so the version in parentheses goes.
  EXPECT_EQ(sourceFromShowOutput("Package: libbar2\nVersion: 1:2.0+b1\nSource: bar (1:2.0)\n", "libbar2"), "bar");
  EXPECT_EQ(sourceFromShowOutput("Package: bar\nDescription: no source\n", "bar"), "bar");
  // The first Source field counts even when empty, so the later one is ignored.
  EXPECT_EQ(sourceFromShowOutput("Source:\nSource: later x\n", "p"), "");
  // Output without a Source field gives back the package name.
  EXPECT_EQ(sourceFromShowOutput("", "p"), "p");
  // Only the Source field counts: a description line that mentions one does not.
  EXPECT_EQ(
      sourceFromShowOutput("Package: libbaz1\nDescription: baz\n Upstream Source: https://example.org/\n", "libbaz1"),
      "libbaz1");
  EXPECT_EQ(sourceFromShowOutput("Package: libbaz1\nDescription: baz\n Source: elsewhere\nSource: baz\n", "libbaz1"),
            "baz");
  // An invalid name reaches no tool and comes back unchanged.
  EXPECT_EQ(cmdGetSource("apt", "Bad;name"), "Bad;name");
  EXPECT_EQ(cmdGetSource("apt", "odd:QZPkg"), "odd:QZPkg");
}

TEST(ApiCheck, PackageFileLookup) {
  auto directory = platform::TemporaryDirectory::create("/tmp/api_check_testXXXXXX");
  ASSERT_TRUE(directory);
  const std::string dir = directory->path();
  const auto touch = [&](const std::string& name) { std::ofstream(dir + "/" + name) << ""; };
  EXPECT_EQ(findPackageFile(dir, "libbar-dev", "1:2.0"), "");
  touch("libbar-dev_1%3a2.1_amd64.deb");
  EXPECT_EQ(findPackageFile(dir, "libbar-dev", "1:2.0"), dir + "/libbar-dev_1%3a2.1_amd64.deb") << "the only match";
  touch("libbar-dev_1%3a2.0_amd64.deb");
  touch("libbar-dev-extra_1%3a2.0_amd64.deb");
  // Once the exact version exists it wins over the other file of the package.
  EXPECT_EQ(findPackageFile(dir, "libbar-dev", "1:2.0"), dir + "/libbar-dev_1%3a2.0_amd64.deb");
  EXPECT_EQ(findPackageFile(dir, "libbar-dev", "1:2.2"), "") << "several, none of the version";
  EXPECT_FALSE(downloadDeb("apt", dir, "libbar-dev", "1:2.0; rm -rf /")) << "a bad version reaches no tool";
  // "name:arch" finds the file that the fetch names name_version_arch.deb.
  touch("libbar2_1%3a2.0_i386.deb");
  touch("libbar2_1%3a2.0_amd64.deb");
  // An arch qualifier narrows the search to files ending in _i386.deb, so only one file is seen
  // and it is returned even for another version.
  EXPECT_EQ(findPackageFile(dir, "libbar2:i386", "1:2.0"), dir + "/libbar2_1%3a2.0_i386.deb");
  EXPECT_EQ(findPackageFile(dir, "libbar2:i386", "1:2.1"), dir + "/libbar2_1%3a2.0_i386.deb") << "the only match";
  EXPECT_EQ(findPackageFile(dir, "libbar2:arm64", "1:2.0"), "");
  // Without a qualifier both architectures' files count, so no version match means no result.
  EXPECT_EQ(findPackageFile(dir, "libbar2", "1:2.1"), "") << "several, none of the version";
}

}  // namespace
