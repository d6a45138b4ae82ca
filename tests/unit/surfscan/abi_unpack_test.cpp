/*
 * Covers the .deb unpack step: the tree name derived from a version, choosing a package file by
 * version among several, and failure on a missing or broken archive. The extraction tests build
 * real packages with dpkg-deb, each holding a marker file whose name shows which package was
 * unpacked.
 */
#include "surfscan/abi_unpack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "abi_test_support.h"

namespace {

TEST(AbiUnpack, TreeNameDropsEpochAndOneDigitBinNmu) {
  const struct {
    const char* version;
    const char* tree;
  } cases[] = {
      {"1.4-3+b1", "d/libfoo1_1.4-3"}, {"1.4-3+b2", "d/libfoo1_1.4-3"}, {"1.4-3+b12", "d/libfoo1_1.4-3+b12"},
      {"1:2.0+b1", "d/libfoo1_2.0"},   {"2:1.5-1", "d/libfoo1_1.5-1"},  {"1", "d/libfoo1_1"},
      {"1.0+bx", "d/libfoo1_1.0+bx"},
  };
  // The epoch before the colon is dropped, and +bN only when N is one digit: 1.4-3+b12 and 1.0+bx
  // keep their suffix.
  for (const auto& c : cases) {
    EXPECT_EQ(unpackedTreePath("d", "libfoo1", c.version), c.tree) << c.version;
  }
}

// Builds name_version_amd64.deb (epoch colon as "%3a") holding one marker file.
void buildDeb(const std::filesystem::path& directory, const std::string& fileVersion, const std::string& marker) {
  const std::filesystem::path stage = directory / ("stage-" + marker);
  abi_test::writeFile(stage / "DEBIAN/control",
                      "Package: libfoo1\nVersion: 1.0\nArchitecture: amd64\nMaintainer: T <t@example.org>\n"
                      "Description: test\n");
  abi_test::writeFile(stage / "usr/share/marker" / marker, marker);
  platform::ProcessRequest request;
  // --root-owner-group makes the archived files root-owned whatever user runs the test.
  request.argv = {"dpkg-deb", "--build", "--root-owner-group", stage.string(),
                  (directory / ("libfoo1_" + fileVersion + "_amd64.deb")).string()};
  ASSERT_TRUE(platform::runProcess(request).succeeded());
  // Removing the staging tree leaves only the built .deb files in the directory.
  std::filesystem::remove_all(stage);
}

TEST(AbiUnpack, ExtractsThePackageFileOfTheRequestedVersion) {
  auto scratch = abi_test::scratch();
  const std::filesystem::path directory = scratch.path();
  buildDeb(directory, "1%3a2.0", "wanted");
  buildDeb(directory, "1%3a1.9", "stale");

  // Version 1:2.0 matches the file named 1%3a2.0, not the 1.9 one; the returned tree name drops
  // the epoch.
  const std::string tree = decompressDeb(directory.string(), "libfoo1", "1:2.0");
  EXPECT_EQ(tree, directory.string() + "/libfoo1_2.0");
  EXPECT_TRUE(std::filesystem::exists(tree + "/usr/share/marker/wanted"));
  EXPECT_FALSE(std::filesystem::exists(tree + "/usr/share/marker/stale"));

  // Several files and none of the version: nothing is guessed.
  EXPECT_EQ(decompressDeb(directory.string(), "libfoo1", "3.0"), "");
}

TEST(AbiUnpack, FailsWithoutPackageFileOrOnABrokenOne) {
  auto scratch = abi_test::scratch();
  const std::filesystem::path directory = scratch.path();
  EXPECT_EQ(decompressDeb(directory.string(), "libfoo1", "1.0"), "");
  abi_test::writeFile(directory / "libfoo1_1.0_amd64.deb", "not a package");
  // A file named like the package but holding no archive fails both through decompressDeb and
  // through the extract call itself.
  EXPECT_EQ(decompressDeb(directory.string(), "libfoo1", "1.0"), "");
  EXPECT_FALSE(cmdDpkgExtract((directory / "libfoo1_1.0_amd64.deb").string(), (directory / "x").string()));
}

}  // namespace
