/*
 * Tests how libraries are grouped and paired. sonameStem strips version digits so that renamed
 * versions compare equal. groupLibraries builds one AbiLibrary per real file in a tree, keyed by
 * SONAME, or by path when there is none. pairLibraries matches an old set against a new one, first
 * by equal key and then by equal stem when only one library on each side has that stem.
 */
#include "surfscan/abi_libraries.h"

#include <gtest/gtest.h>

#include "abi_test_support.h"

namespace {

namespace fs = std::filesystem;

// The stem drops ".so" and every digit, along with dots between digits. "libbfd-2.40-system.so"
// keeps both hyphens and gives "libbfd--system", so its 2.44 variant has the same stem.
TEST(AbiLibraries, SonameStemDropsVersionDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"libfoo.so.1", "libfoo"},
      {"libbfd-2.40-system.so", "libbfd--system"},
      {"libsqlite3.so.0", "libsqlite"},
      {"libstdc++.so.6", "libstdc++"},
  };
  for (const auto& [soname, stem] : cases) {
    EXPECT_EQ(sonameStem(soname), stem) << soname;
  }
  EXPECT_EQ(sonameStem("libbfd-2.40-system.so"), sonameStem("libbfd-2.44-system.so"));
}

// Test library whose id also serves as its set key. Only the SONAME is set in its facts, so it has
// no symbols.
AbiLibrary library(const std::string& id, const std::string& soname) {
  AbiLibrary made{id, "/usr/lib/" + id, "", {}};
  made.facts.soname = soname;
  return made;
}

LibrarySet set(const std::vector<AbiLibrary>& libraries) {
  LibrarySet made;
  for (const AbiLibrary& one : libraries) {
    made.emplace(one.id, one);
  }
  return made;
}

// Pairs with an old side come first in old key order, followed by unmatched new libraries in key
// order. "renamed" marks pairs whose SONAMEs differ. libsframe has no partner, and the two plugins
// differ in path, so they stay apart.
TEST(AbiLibraries, PairsBySonameThenByStemWhenUnambiguous) {
  const LibrarySet oldSet = set({library("libz.so.1", "libz.so.1"), library("libbfd-2.40.so", "libbfd-2.40.so"),
                                 library("libsframe.so.0", "libsframe.so.0"), library("liba1.so.1", "liba1.so.1"),
                                 library("liba2.so.1", "liba2.so.1"), library("/usr/lib/plugin.so", "")});
  const LibrarySet newSet = set({library("libz.so.1", "libz.so.1"), library("libbfd-2.44.so", "libbfd-2.44.so"),
                                 library("liba3.so.1", "liba3.so.1"), library("/usr/lib/plugin2.so", "")});
  std::vector<std::string> seen;
  for (const LibraryPair& pair : pairLibraries(oldSet, newSet)) {
    seen.push_back((pair.oldLibrary != nullptr ? pair.oldLibrary->id : "-") + " " +
                   (pair.newLibrary != nullptr ? pair.newLibrary->id : "-") + (pair.sonameChanged() ? " renamed" : ""));
  }
  // Two old libraries share liba's stem, so neither pairs with liba3; a
  // plugin without SONAME pairs only by its path.
  EXPECT_EQ(seen, (std::vector<std::string>{"/usr/lib/plugin.so -", "liba1.so.1 -", "liba2.so.1 -",
                                            "libbfd-2.40.so libbfd-2.44.so renamed", "libsframe.so.0 -",
                                            "libz.so.1 libz.so.1", "- /usr/lib/plugin2.so", "- liba3.so.1"}));
}

// Both links lead to libz.so.1.3.1. Together with that file they give one library, keyed by
// SONAME, whose key is the real file's path inside the tree. The link under /lib64 adds no library
// of its own.
TEST(AbiLibraries, OneLibraryPerRealFileKeyedBySoname) {
  auto scratch = abi_test::scratch();
  const std::string tree = (fs::path(scratch.path()) / "tree").string();
  abi_test::buildSharedObject(tree + "/usr/lib/x/libz.so.1.3.1", "int inflate(void) { return 0; }\n",
                              {"-Wl,-soname,libz.so.1"});
  fs::create_symlink("libz.so.1.3.1", tree + "/usr/lib/x/libz.so.1");
  fs::create_directories(tree + "/lib64");
  fs::create_symlink("/usr/lib/x/libz.so.1", tree + "/lib64/libz.so.1");
  abi_test::buildSharedObject(tree + "/usr/lib/x/plugin.so", "int run(void) { return 0; }\n");

  const LibrarySet libraries = groupLibraries(tree, findNmBinary(tree));
  ASSERT_EQ(libraries.size(), 2U);
  const AbiLibrary& libz = libraries.at("libz.so.1");
  EXPECT_EQ(libz.key, "/usr/lib/x/libz.so.1.3.1");
  EXPECT_EQ(libz.name(), "libz.so.1");
  ASSERT_EQ(libz.facts.symbols.size(), 1U);
  // plugin.so has no SONAME, so it is keyed and named by its path.
  EXPECT_EQ(libraries.at("/usr/lib/x/plugin.so").name(), "/usr/lib/x/plugin.so");
}

}  // namespace
