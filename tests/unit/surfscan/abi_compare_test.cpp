#include "surfscan/abi_compare.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "abi_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(AbiCompare, UnchangedObjectGetsTheNoChangesText) {
  auto scratch = abi_test::scratch();
  const fs::path object = fs::path(scratch.path()) / "libsame.so";
  abi_test::buildSharedObject(object, "int same(int x) { return x; }\n");
  EXPECT_EQ(compareBinary(object.string(), object.string()).text,
            "[Changed_binary] " + object.string() + " --- " + object.string() + "\nthere is no changes.\n\n");
}

TEST(AbiCompare, ChangedObjectCarriesTheToolOutputWithItsHeadings) {
  auto scratch = abi_test::scratch();
  const fs::path oldObject = fs::path(scratch.path()) / "old/libfoo.so";
  const fs::path newObject = fs::path(scratch.path()) / "new/libfoo.so";
  abi_test::buildSharedObject(oldObject, "int keep(void) { return 0; }\nint gone(void) { return 1; }\n");
  abi_test::buildSharedObject(newObject, "int keep(void) { return 0; }\nint fresh(void) { return 2; }\nint v = 3;\n");
  const std::string text = compareBinary(oldObject.string(), newObject.string()).text;
  EXPECT_EQ(text.rfind("[Changed_binary] " + oldObject.string() + " --- " + newObject.string() + "\n", 0), 0U);
  EXPECT_NE(text.find("1 Removed function symbol not referenced by debug info:"), std::string::npos) << text;
  EXPECT_NE(text.find("1 Added variable symbol not referenced by debug info:"), std::string::npos) << text;
}

TEST(AbiCompare, ToolErrorsAreReportedAsTheToolPrintedThem) {
  // stderr is part of the text: a missing object still gets its entry.
  const std::string text = compareBinary("/nonexistent/a.so", "/nonexistent/b.so").text;
  EXPECT_EQ(text.rfind("[Changed_binary] /nonexistent/a.so --- /nonexistent/b.so\n", 0), 0U);
  EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
}

TEST(AbiCompare, ReportsSplitAddedRemovedAndChangedAndAccumulate) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  const fs::path oldTree = root / "sources/old/libfoo1_1.0";
  const fs::path newTree = root / "sources/new/libfoo1_1.1";
  const std::string same = "int same(void) { return 0; }\n";
  abi_test::buildSharedObject(oldTree / "usr/lib/libsame.so", same);
  abi_test::buildSharedObject(newTree / "usr/lib/libsame.so", same);
  abi_test::buildSharedObject(oldTree / "usr/lib/libfoo.so.1.0.0", same);
  abi_test::buildSharedObject(newTree / "usr/lib/libfoo.so.1.1.0", same);
  abi_test::writeFile(newTree / "usr/share/doc/README", "text\n");

  const fs::path reportAbi = root / "report/abi";
  compareAbi(reportAbi.string(), "libfoo1", oldTree.string(), newTree.string());
  const fs::path reports = reportAbi / "libfoo1";
  EXPECT_EQ(abi_test::readFile(reports / "Added.txt"), "/usr/lib/libfoo.so.1.1.0\n");
  EXPECT_EQ(abi_test::readFile(reports / "Removed.txt"), "/usr/lib/libfoo.so.1.0.0\n");
  const std::string changed = "[Changed_binary] " + oldTree.string() + "/usr/lib/libsame.so --- " + newTree.string() +
                              "/usr/lib/libsame.so\nthere is no changes.\n\n";
  EXPECT_EQ(abi_test::readFile(reports / "Changed.txt"), changed);

  compareAbi(reportAbi.string(), "libfoo1", oldTree.string(), newTree.string());
  EXPECT_EQ(abi_test::readFile(reports / "Added.txt"), "/usr/lib/libfoo.so.1.1.0\n/usr/lib/libfoo.so.1.1.0\n");
  EXPECT_EQ(abi_test::readFile(reports / "Changed.txt"), changed + changed);
}

TEST(AbiCompare, PackageWithoutObjectsLeavesAnEmptyReportDirectory) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  abi_test::writeFile(root / "old/usr/share/doc/libfoo-doc/index.html", "<p/>\n");
  abi_test::writeFile(root / "new/usr/share/doc/libfoo-doc/index.html", "<p/>\n");
  compareAbi((root / "report/abi").string(), "libfoo-doc", (root / "old").string(), (root / "new").string());
  ASSERT_TRUE(fs::is_directory(root / "report/abi/libfoo-doc"));
  EXPECT_TRUE(fs::is_empty(root / "report/abi/libfoo-doc"));
}

}  // namespace
