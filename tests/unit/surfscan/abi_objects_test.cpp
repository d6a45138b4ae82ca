#include "surfscan/abi_objects.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "abi_test_support.h"

namespace {

TEST(AbiObjects, NmDecidesAndLinksToObjectsCountOnTheirOwn) {
  auto scratch = abi_test::scratch();
  const std::filesystem::path tree = std::filesystem::path(scratch.path()) / "libfoo1_1.0";
  const std::filesystem::path lib = tree / "usr/lib/x86_64-linux-gnu";
  abi_test::buildSharedObject(lib / "libfoo.so.1.0.0", "int foo(void) { return 1; }\n");
  abi_test::buildSharedObject(tree / "usr/lib/plugins/deep/plugin.so", "int plugin(void) { return 2; }\n");
  std::filesystem::create_symlink("libfoo.so.1.0.0", lib / "libfoo.so.1");
  std::filesystem::create_symlink("missing.so", lib / "dangling.so");
  abi_test::writeFile(tree / "usr/share/doc/libfoo1/README", "text\n");
  abi_test::writeFile(lib / "libfake.so", "not an object\n");

  const ObjectSet expected = {
      "/usr/lib/plugins/deep/plugin.so",
      "/usr/lib/x86_64-linux-gnu/libfoo.so.1",
      "/usr/lib/x86_64-linux-gnu/libfoo.so.1.0.0",
  };
  EXPECT_EQ(findNmBinary(tree.string()), expected);
}

TEST(AbiObjects, TreeWithoutObjectsOrMissingTreeGivesEmptySet) {
  auto scratch = abi_test::scratch();
  abi_test::writeFile(std::filesystem::path(scratch.path()) / "doc/usr/share/doc/x/copyright", "c\n");
  EXPECT_TRUE(findNmBinary(scratch.path() + "/doc").empty());
  EXPECT_TRUE(findNmBinary(scratch.path() + "/absent").empty());
}

}  // namespace
