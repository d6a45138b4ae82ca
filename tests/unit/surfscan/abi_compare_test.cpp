#include "surfscan/abi_compare.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "abi_test_support.h"

namespace {

namespace fs = std::filesystem;

const char* const kKeep = "int keep(void) { return 0; }\n";

TEST(AbiCompare, ExitStatusDecidesHowTheComparisonEnded) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  abi_test::buildSharedObject(root / "same.so", kKeep);
  abi_test::buildSharedObject(root / "added.so", std::string(kKeep) + "int fresh(void) { return 2; }\n");
  abi_test::buildSharedObject(root / "removed.so", "int other(void) { return 3; }\n");
  abi_test::buildUnreadableObject(root / "unreadable.so");
  abi_test::buildStaticArchive(root / "libkeep.a", kKeep);
  const struct {
    const char* oldFile;
    const char* newFile;
    AbiDiffResult result;
    const char* failure;
  } cases[] = {
      {"same.so", "same.so", AbiDiffResult::NoChange, ""},
      {"same.so", "added.so", AbiDiffResult::Change, ""},                    // exit 4
      {"same.so", "removed.so", AbiDiffResult::IncompatibleChange, ""},      // exit 12
      {"same.so", "unreadable.so", AbiDiffResult::Failed, "exit status 1"},  // error bit
      {"libkeep.a", "libkeep.a", AbiDiffResult::Failed, "signal 6"},         // the tool aborts
      {"same.so", "absent.so", AbiDiffResult::Failed, "exit status 1"},
  };
  for (const auto& c : cases) {
    const BinaryComparison comparison = compareBinary("old", {"/lib/x.so", (root / c.oldFile).string()}, "new",
                                                      {"/usr/lib/x.so", (root / c.newFile).string()});
    EXPECT_EQ(comparison.result, c.result) << c.oldFile << " " << c.newFile << "\n" << comparison.text;
    EXPECT_EQ(comparison.failure, c.failure) << c.oldFile << " " << c.newFile;
    // The entry names the objects by their paths in the trees, not by the files read.
    EXPECT_EQ(comparison.text.rfind("[Changed_binary] old/lib/x.so --- new/usr/lib/x.so\n", 0), 0U);
  }
}

TEST(AbiCompare, EveryStatusBitIsReadAsTheToolDefinesIt) {
  const auto ended = [](int exitStatus, int termSignal = 0, bool started = true) {
    platform::ProcessResult result;
    result.started = started;
    result.exitStatus = termSignal == 0 ? exitStatus : -1;
    result.termSignal = termSignal;
    return result;
  };
  const struct {
    platform::ProcessResult result;
    AbiDiffResult expected;
  } cases[] = {
      {ended(0), AbiDiffResult::NoChange},
      {ended(1), AbiDiffResult::Failed},  // error
      {ended(2), AbiDiffResult::Failed},  // usage error
      {ended(3), AbiDiffResult::Failed},  // both
      {ended(4), AbiDiffResult::Change},
      {ended(5), AbiDiffResult::Failed},  // a change cannot hide an error
      {ended(8), AbiDiffResult::IncompatibleChange},
      {ended(12), AbiDiffResult::IncompatibleChange},
      {ended(16), AbiDiffResult::Failed},  // a bit the tool does not define
      {ended(20), AbiDiffResult::Failed},
      {ended(0, 9), AbiDiffResult::Failed},  // killed
      {ended(0, 0, false), AbiDiffResult::Failed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyAbidiffStatus(c.result), c.expected)
        << "exit " << c.result.exitStatus << " signal " << c.result.termSignal << " started " << c.result.started;
  }
}

TEST(AbiCompare, EntryCarriesTheToolOutputOrTheNoChangesText) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  abi_test::buildSharedObject(root / "old.so", "int keep(void) { return 0; }\nint gone(void) { return 1; }\n");
  abi_test::buildSharedObject(root / "new.so",
                              "int keep(void) { return 0; }\nint fresh(void) { return 2; }\nint v = 3;\n");
  const AbiObject oldObject{"/old.so", (root / "old.so").string()};
  const AbiObject newObject{"/new.so", (root / "new.so").string()};

  EXPECT_EQ(compareBinary("a", oldObject, "b", oldObject).text,
            "[Changed_binary] a/old.so --- b/old.so\nthere is no changes.\n\n");
  const std::string text = compareBinary("a", oldObject, "b", newObject).text;
  EXPECT_NE(text.find("1 Removed function symbol not referenced by debug info:"), std::string::npos) << text;
  EXPECT_NE(text.find("1 Added variable symbol not referenced by debug info:"), std::string::npos) << text;
  // Standard error is part of the entry: a failed run still shows why.
  const std::string failed = compareBinary("a", {"/x.so", "/nonexistent/a.so"}, "b", newObject).text;
  EXPECT_NE(failed.find("does not exist"), std::string::npos) << failed;
}

TEST(AbiCompare, MovedObjectsPairAndFailuresAndIncompatibleChangesAreListed) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  const std::string oldTree = (root / "sources/old/libfoo1_1.0").string();
  const std::string newTree = (root / "sources/new/libfoo1_1.1").string();
  const std::string lib = "/usr/lib/x86_64-linux-gnu/";
  abi_test::buildSharedObject(oldTree + "/lib/x86_64-linux-gnu/libfoo.so.1.0.0",
                              std::string(kKeep) + "int gone(void) { return 1; }\n");
  fs::create_symlink("libfoo.so.1.0.0", oldTree + "/lib/x86_64-linux-gnu/libfoo.so.1");
  abi_test::buildSharedObject(newTree + lib + "libfoo.so.1.1.0", kKeep);
  fs::create_symlink("libfoo.so.1.1.0", newTree + lib + "libfoo.so.1");
  abi_test::buildSharedObject(oldTree + lib + "libsame.so", kKeep);
  abi_test::buildSharedObject(newTree + lib + "libsame.so", kKeep);
  for (const std::string& tree : {oldTree, newTree}) {
    abi_test::buildStaticArchive(tree + lib + "libfoo.a", kKeep);
    abi_test::buildUnreadableObject(tree + lib + "plugin.so");
  }

  const fs::path reportAbi = root / "report/abi";
  const AbiComparison compared = compareAbi(reportAbi.string(), "libfoo1", oldTree, newTree);
  EXPECT_EQ(compared.verdict, Verdict::Failed);
  ASSERT_EQ(compared.failures.size(), 2U);
  EXPECT_EQ(compared.failures[0].key, lib + "libfoo.a");
  EXPECT_EQ(compared.failures[0].reason, "signal 6");
  EXPECT_EQ(compared.failures[1].key, lib + "plugin.so");
  EXPECT_EQ(compared.failures[1].reason, "exit status 1");

  const fs::path reports = reportAbi / "libfoo1";
  EXPECT_EQ(abi_test::readFile(reports / "Removed.txt"), "/lib/x86_64-linux-gnu/libfoo.so.1.0.0\n");
  EXPECT_EQ(abi_test::readFile(reports / "Added.txt"), lib + "libfoo.so.1.1.0\n");
  EXPECT_EQ(abi_test::readFile(reports / "Failed.txt"), lib + "libfoo.a\n" + lib + "plugin.so\n");
  EXPECT_EQ(abi_test::readFile(reports / "Incompatible.txt"), lib + "libfoo.so.1\n");
  const std::string changed = abi_test::readFile(reports / "Changed.txt");
  EXPECT_NE(changed.find("[Changed_binary] " + oldTree + "/lib/x86_64-linux-gnu/libfoo.so.1 --- " + newTree + lib +
                         "libfoo.so.1\n"),
            std::string::npos)
      << changed;
  const std::string same =
      "[Changed_binary] " + oldTree + lib + "libsame.so --- " + newTree + lib + "libsame.so\nthere is no changes.\n\n";
  EXPECT_NE(changed.find(same), std::string::npos) << changed;
  EXPECT_EQ(changed.find("[Changed_binary] "), changed.find("[Changed_binary] " + oldTree + lib + "libfoo.a"));

  // A second run appends to every report file.
  compareAbi(reportAbi.string(), "libfoo1", oldTree, newTree);
  EXPECT_EQ(abi_test::readFile(reports / "Added.txt"), lib + "libfoo.so.1.1.0\n" + lib + "libfoo.so.1.1.0\n");
  EXPECT_EQ(abi_test::readFile(reports / "Changed.txt"), changed + changed);
  EXPECT_EQ(abi_test::readFile(reports / "Incompatible.txt"), lib + "libfoo.so.1\n" + lib + "libfoo.so.1\n");
}

TEST(AbiCompare, PackageWithoutObjectsLeavesAnEmptyReportDirectory) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  abi_test::writeFile(root / "old/usr/share/doc/libfoo-doc/index.html", "<p/>\n");
  abi_test::writeFile(root / "new/usr/share/doc/libfoo-doc/index.html", "<p/>\n");
  const AbiComparison compared =
      compareAbi((root / "report/abi").string(), "libfoo-doc", (root / "old").string(), (root / "new").string());
  EXPECT_EQ(compared.verdict, Verdict::Passed);
  ASSERT_TRUE(fs::is_directory(root / "report/abi/libfoo-doc"));
  EXPECT_TRUE(fs::is_empty(root / "report/abi/libfoo-doc"));
}

}  // namespace
