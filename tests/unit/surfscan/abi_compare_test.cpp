/*
 * Tests the comparison built on abidiff. compareBinary runs the tool on one old and one new object
 * and turns its process status into an AbiDiffResult, a failure reason and an entry text.
 * classifyAbidiffStatus maps raw process results bit by bit. compareAbi walks two package trees,
 * pairs their libraries and appends report files under the report directory in a subdirectory
 * named for the package. Fixtures are built in a scratch directory by abi_test helpers, which
 * compile real shared objects and archives and make files the tool cannot read.
 */
#include "surfscan/abi_compare.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "abi_test_support.h"

namespace {

namespace fs = std::filesystem;

// Source of a single exported function, shared by fixtures that must keep the same interface.
const char* const kKeep = "int keep(void) { return 0; }\n";

// Debug inputs without any debug information: an empty directory.
DebugInputs noDebugInfo(const fs::path& root) {
  // The case loop below calls this once per case, and create_directories leaves an existing
  // directory as it is.
  fs::create_directories(root / "no-debug");
  return {(root / "no-debug").string(), {}, false};
}

// Only the way abidiff ended picks the result. failure holds "exit status N" or "signal N" for a
// failed run and stays empty for runs that ended with a defined status.
TEST(AbiCompare, ExitStatusDecidesHowTheComparisonEnded) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  // same.so against itself gives NoChange. added.so only adds fresh. removed.so drops keep, so the
  // old interface loses a function and the change is incompatible.
  abi_test::buildSharedObject(root / "same.so", kKeep);
  abi_test::buildSharedObject(root / "added.so", std::string(kKeep) + "int fresh(void) { return 2; }\n");
  abi_test::buildSharedObject(root / "removed.so", "int other(void) { return 3; }\n");
  abi_test::buildUnreadableObject(root / "unreadable.so");
  abi_test::buildStaticArchive(root / "libkeep.a", kKeep);
  // Expected outcome of comparing oldFile with newFile, both named relative to the scratch root.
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
    // The tree paths "/lib/x.so" and "/usr/lib/x.so" differ from the files read. The heading check
    // below therefore proves that the entry uses each side's label joined to its tree path.
    const BinaryComparison comparison =
        compareBinary("old", {"/lib/x.so", (root / c.oldFile).string()}, noDebugInfo(root), "new",
                      {"/usr/lib/x.so", (root / c.newFile).string()}, noDebugInfo(root));
    EXPECT_EQ(comparison.result, c.result) << c.oldFile << " " << c.newFile << "\n" << comparison.text;
    EXPECT_EQ(comparison.failure, c.failure) << c.oldFile << " " << c.newFile;
    // The entry names the objects by their paths in the trees, not by the files read.
    EXPECT_EQ(comparison.text.rfind("[Changed_binary] old/lib/x.so --- new/usr/lib/x.so\n", 0), 0U);
  }
}

TEST(AbiCompare, EveryStatusBitIsReadAsTheToolDefinesIt) {
  // Builds a process result. A nonzero termSignal forces exitStatus to -1, as for a killed
  // process, and started=false models a run that never launched.
  const auto ended = [](int exitStatus, int termSignal = 0, bool started = true) {
    platform::ProcessResult result;
    result.started = started;
    result.exitStatus = termSignal == 0 ? exitStatus : -1;
    result.termSignal = termSignal;
    return result;
  };
  // As the table reads the status, bit 1 is an error, bit 2 a usage error, bit 4 a change and bit
  // 8 an incompatible change. Any status carrying bit 1 or 2, or a bit above 8, is Failed. So 5
  // (4|1) fails, 20 (16|4) fails and 12 (8|4) is IncompatibleChange.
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

// An unchanged pair yields the heading followed by the fixed line "there is no changes." and a
// blank line. A changed pair carries abidiff's own report.
TEST(AbiCompare, EntryCarriesTheToolOutputOrTheNoChangesText) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  // old.so exports keep and gone, while new.so exports keep, fresh and a variable v. With no debug
  // information abidiff can only count symbols, so it reports one removed function and one added
  // variable.
  abi_test::buildSharedObject(root / "old.so", "int keep(void) { return 0; }\nint gone(void) { return 1; }\n");
  abi_test::buildSharedObject(root / "new.so",
                              "int keep(void) { return 0; }\nint fresh(void) { return 2; }\nint v = 3;\n");
  const AbiObject oldObject{"/old.so", (root / "old.so").string()};
  const AbiObject newObject{"/new.so", (root / "new.so").string()};

  const DebugInputs none = noDebugInfo(root);
  EXPECT_EQ(compareBinary("a", oldObject, none, "b", oldObject, none).text,
            "[Changed_binary] a/old.so --- b/old.so\nthere is no changes.\n\n");
  const std::string text = compareBinary("a", oldObject, none, "b", newObject, none).text;
  EXPECT_NE(text.find("1 Removed function symbol not referenced by debug info:"), std::string::npos) << text;
  EXPECT_NE(text.find("1 Added variable symbol not referenced by debug info:"), std::string::npos) << text;
  // Standard error is part of the entry: a failed run still shows why.
  const std::string failed = compareBinary("a", {"/x.so", "/nonexistent/a.so"}, none, "b", newObject, none).text;
  EXPECT_NE(failed.find("does not exist"), std::string::npos) << failed;
}

// Matches a whole line. Prefixing the text with a newline lets the first line match, and requiring
// a trailing newline means the last line must end with one. For example, "b" is found in "a\nb\n"
// but not in "a\nbc\n".
bool hasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Builds two trees of package libfoo1. Each library in them shows one rule, and the test checks
// the verdict, the failure list and every report file.
TEST(AbiCompare, OneVerdictPerLibrary) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  const std::string oldTree = (root / "sources/old/libfoo1_1.0").string();
  const std::string newTree = (root / "sources/new/libfoo1_1.1").string();
  const std::string lib = "/usr/lib/x86_64-linux-gnu/";
  // One library under its SONAME, whose real file is renamed and moves from
  // /lib to /usr/lib, with a link beside it: compared once.
  abi_test::buildSharedObject(oldTree + "/lib/x86_64-linux-gnu/libfoo.so.1.0.0",
                              std::string(kKeep) + "int gone(void) { return 1; }\n", {"-Wl,-soname,libfoo.so.1"});
  fs::create_symlink("libfoo.so.1.0.0", oldTree + "/lib/x86_64-linux-gnu/libfoo.so.1");
  abi_test::buildSharedObject(newTree + lib + "libfoo.so.1.1.0", std::string(kKeep) + "int fresh = 1;\n",
                              {"-Wl,-soname,libfoo.so.1"});
  fs::create_symlink("libfoo.so.1.1.0", newTree + lib + "libfoo.so.1");
  // A SONAME change: removing symbols is then no break.
  abi_test::buildSharedObject(oldTree + lib + "libbfd-2.40.so",
                              std::string(kKeep) + "int old_bfd(void) { return 1; }\n", {"-Wl,-soname,libbfd-2.40.so"});
  abi_test::buildSharedObject(newTree + lib + "libbfd-2.44.so", kKeep, {"-Wl,-soname,libbfd-2.44.so"});
  // Private symbols removed: counted apart, no break.
  const std::string script = (root / "libp.map").string();
  abi_test::writeFile(script, "P_1 { global: keep; local: *; };\nP_PRIVATE { global: internal; };\n");
  abi_test::buildSharedObject(oldTree + lib + "libp.so.6", std::string(kKeep) + "int internal(void) { return 1; }\n",
                              {"-Wl,-soname,libp.so.6", "-Wl,--version-script=" + script});
  abi_test::writeFile(script + ".new", "P_1 { global: keep; local: *; };\n");
  abi_test::buildSharedObject(newTree + lib + "libp.so.6", kKeep,
                              {"-Wl,-soname,libp.so.6", "-Wl,--version-script=" + script + ".new"});
  // A library that leaves the package, one unchanged object, a static archive
  // (never given to abidiff) and an object abidiff cannot read.
  abi_test::buildSharedObject(oldTree + lib + "libsframe.so.0.0.0", kKeep, {"-Wl,-soname,libsframe.so.0"});
  abi_test::buildSharedObject(oldTree + lib + "libsame.so", kKeep);
  abi_test::buildSharedObject(newTree + lib + "libsame.so", kKeep);
  abi_test::buildStaticArchive(oldTree + lib + "libfoo.a", kKeep);
  abi_test::buildStaticArchive(newTree + lib + "libfoo.a", std::string(kKeep) + "int more(void) { return 1; }\n");
  // plugin.so is unreadable on both sides, so abidiff fails on it. It is the only failure and is
  // what makes the verdict Failed.
  for (const std::string& tree : {oldTree, newTree}) {
    abi_test::buildUnreadableObject(tree + lib + "plugin.so");
  }

  const DebugInputs none = noDebugInfo(root);
  // The third member lists symbol entries per SONAME. libfoo.so.1 loses gone@Base and gains
  // fresh@Base there as well, which produces the two Symbols_file lines.
  const AbiSide oldSide{oldTree, none, {{"libfoo.so.1", {"keep@Base", "gone@Base"}}}};
  const AbiSide newSide{newTree, none, {{"libfoo.so.1", {"keep@Base", "fresh@Base"}}}};
  const fs::path reportAbi = root / "report/abi";
  const AbiComparison compared = compareAbi(reportAbi.string(), "libfoo1", "libfoo1 1.0 --> 1.1", oldSide, newSide);
  // Only libfoo.so.1 is incompatible, because it lost gone and kept its SONAME. libbfd changed its
  // SONAME and libp lost only a private symbol.
  EXPECT_EQ(compared.verdict, Verdict::Failed);
  ASSERT_EQ(compared.failures.size(), 1U);
  EXPECT_EQ(compared.failures[0].key, lib + "plugin.so");
  EXPECT_EQ(compared.failures[0].reason, "exit status 1");
  EXPECT_EQ(compared.incompatible, std::vector<std::string>{"libfoo.so.1"});

  const fs::path reports = reportAbi / "libfoo1";
  // These files list one tree path per line. The new tree adds no library, so Added.txt is not
  // created at all. Incompatible.txt names the new real file, not the SONAME.
  EXPECT_EQ(abi_test::readFile(reports / "Removed.txt"), lib + "libsframe.so.0.0.0\n");
  EXPECT_FALSE(fs::exists(reports / "Added.txt"));
  EXPECT_EQ(abi_test::readFile(reports / "Failed.txt"), lib + "plugin.so\n");
  EXPECT_EQ(abi_test::readFile(reports / "Incompatible.txt"), lib + "libfoo.so.1.1.0\n");
  // The link libfoo.so.1 gets no entry of its own. The pair is compared once under its real files,
  // even though the old file sits under /lib and the new one under /usr/lib.
  const std::string changed = abi_test::readFile(reports / "Changed.txt");
  EXPECT_EQ(changed.find("libfoo.so.1 "), std::string::npos) << changed;  // the link is no object of its own
  EXPECT_NE(changed.find("[Changed_binary] " + oldTree + "/lib/x86_64-linux-gnu/libfoo.so.1.0.0 --- " + newTree + lib +
                         "libfoo.so.1.1.0\n"),
            std::string::npos)
      << changed;
  EXPECT_NE(changed.find("[Changed_binary] " + oldTree + lib + "libsame.so --- " + newTree + lib +
                         "libsame.so\nthere is no changes.\n\n"),
            std::string::npos);
  // Static archives are compared by symbol lists instead of abidiff. Their entry gives the removed
  // and added counts, then one "[A] name" line per added symbol.
  EXPECT_NE(changed.find("libfoo.a\nStatic archive symbols: 0 removed, 1 added\n  [A] more\n\n"), std::string::npos)
      << changed;

  // Symbols.txt starts with the label passed to compareAbi, followed by one bracketed line per
  // finding; hasLine requires each finding to be a whole line.
  const std::string symbols = abi_test::readFile(reports / "Symbols.txt");
  EXPECT_EQ(symbols.rfind("libfoo1 1.0 --> 1.1\n", 0), 0U) << symbols;
  for (const std::string& line : {
           "[Library] libfoo.so.1: /lib/x86_64-linux-gnu/libfoo.so.1.0.0 --- " + lib + "libfoo.so.1.1.0",
           std::string("[Added_variable] libfoo.so.1 fresh"),
           std::string("[Removed_function] libfoo.so.1 gone"),
           std::string("[Incompatible] libfoo.so.1: 1 public symbols removed without a SONAME change"),
           std::string("[Symbols_file_added] libfoo.so.1 fresh@Base"),
           std::string("[Symbols_file_removed] libfoo.so.1 gone@Base"),
           std::string("[Soname_changed] libbfd-2.40.so --> libbfd-2.44.so"),
           std::string("[Removed_function] libbfd-2.44.so old_bfd"),
           std::string("[Removed_private] libp.so.6 internal@@P_PRIVATE"),
           std::string("[Removed_library] libsframe.so.0 ") + lib + "libsframe.so.0.0.0",
           std::string("[Symbols_only] libfoo.so.1"),
           "[Added_function] " + lib + "libfoo.a more",
       }) {
    EXPECT_TRUE(hasLine(symbols, line)) << line << "\n" << symbols;
  }
  EXPECT_EQ(symbols.find("[Incompatible] libp"), std::string::npos);
  EXPECT_EQ(symbols.find("[Incompatible] libbfd"), std::string::npos);

  // A second run appends to every report file.
  compareAbi(reportAbi.string(), "libfoo1", "libfoo1 1.0 --> 1.1", oldSide, newSide);
  // Equality with the doubled text also proves that the second run wrote exactly what the first
  // did, in the same order.
  EXPECT_EQ(abi_test::readFile(reports / "Changed.txt"), changed + changed);
  EXPECT_EQ(abi_test::readFile(reports / "Symbols.txt"), symbols + symbols);
}

// A tree with no objects still gets a Symbols.txt holding only the label. No other report file is
// created, and the verdict is Passed.
TEST(AbiCompare, PackageWithoutObjectsLeavesOnlyTheLabel) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  abi_test::writeFile(root / "old/usr/share/doc/libfoo-doc/index.html", "<p/>\n");
  abi_test::writeFile(root / "new/usr/share/doc/libfoo-doc/index.html", "<p/>\n");
  const DebugInputs none = noDebugInfo(root);
  const AbiComparison compared = compareAbi((root / "report/abi").string(), "libfoo-doc", "libfoo-doc 1 --> 2",
                                            {(root / "old").string(), none, {}}, {(root / "new").string(), none, {}});
  EXPECT_EQ(compared.verdict, Verdict::Passed);
  EXPECT_EQ(abi_test::readFile(root / "report/abi/libfoo-doc/Symbols.txt"), "libfoo-doc 1 --> 2\n");
  // A count of one entry proves that Symbols.txt is the only file in the package's report
  // directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "report/abi/libfoo-doc"), fs::directory_iterator()), 1);
}

}  // namespace
