/*
 * Tests TemporaryDirectory, made from an mkdtemp template and owning that directory until it is
 * destroyed, moved from or released. Removal deletes the tree without following links and copes
 * with read-only subdirectories. Move assignment removes the directory being replaced, and release
 * hands the path back. A relative template is removed in the right place after the process changes
 * directory, and errors read "mkdtemp <template>: <error text>".
 */
#include "platform/temporary_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryDirectory, RemovesItsTreeWithoutFollowingLinks) {
  auto outside = TemporaryDirectory::create("/tmp/tmpdir-outside-XXXXXX");
  ASSERT_TRUE(outside);
  std::ofstream(outside->path() + "/keep") << "precious";
  std::string path;
  {
    auto directory = TemporaryDirectory::create("/tmp/tmpdir-test-XXXXXX");
    ASSERT_TRUE(directory) << directory.error().message;
    path = directory->path();
    EXPECT_TRUE(fs::is_directory(path));
    fs::create_directories(path + "/a/b/c");
    std::ofstream(path + "/a/b/c/file") << "x";
    // Without write permission on a/b its entry c cannot be unlinked, so removal must deal with
    // that permission.
    fs::permissions(path + "/a/b", fs::perms::owner_read | fs::perms::owner_exec);
    // A directory link to outside: following it during removal would delete keep.
    fs::create_directory_symlink(outside->path(), path + "/a/link");
    fs::create_symlink("/nonexistent", path + "/dangling");
  }
  // symlink_status makes a leftover link at the path itself count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_TRUE(fs::exists(outside->path() + "/keep"));
}

TEST(TemporaryDirectory, MovesOwnershipAndReleases) {
  auto first = TemporaryDirectory::create("/tmp/tmpdir-test-XXXXXX");
  ASSERT_TRUE(first);
  TemporaryDirectory moved(std::move(*first));
  // first still holds a moved-from object whose path is empty.
  EXPECT_TRUE(first->path().empty());
  std::string kept;
  {
    auto second = TemporaryDirectory::create("/tmp/tmpdir-test-XXXXXX");
    ASSERT_TRUE(second);
    std::string replaced = second->path();
    *second = std::move(moved);  // the directory second held goes away
    EXPECT_FALSE(fs::exists(replaced));
    // release returns the path and gives up ownership, so the directory outlives the object and is
    // removed by hand below.
    kept = second->release();
    EXPECT_TRUE(second->path().empty());
  }
  EXPECT_TRUE(fs::is_directory(kept));
  fs::remove_all(kept);
}

TEST(TemporaryDirectory, RelativeDirectorySurvivesAChangeOfDirectory) {
  auto base = TemporaryDirectory::create("/tmp/tmpdir-base-XXXXXX");
  ASSERT_TRUE(base);
  fs::create_directories(base->path() + "/one");
  fs::create_directories(base->path() + "/two/mnt-keep");
  std::string previous = fs::current_path();
  fs::current_path(base->path() + "/one");
  std::string relative;
  {
    auto directory = TemporaryDirectory::create("mnt-XXXXXX");
    ASSERT_TRUE(directory);
    relative = directory->path();
    EXPECT_EQ(relative.rfind("mnt-", 0), 0u);  // the path stays as the caller named it
    // Moving to two before destruction checks that the directory is removed where it was made, in
    // one, and that nothing in two is touched.
    fs::current_path(base->path() + "/two");
  }
  fs::current_path(previous);
  EXPECT_FALSE(fs::exists(base->path() + "/one/" + relative));
  EXPECT_TRUE(fs::exists(base->path() + "/two/mnt-keep"));
}

TEST(TemporaryDirectory, ReportsABadTemplate) {
  auto missingParent = TemporaryDirectory::create("/nonexistent-dir/x-XXXXXX");
  ASSERT_FALSE(missingParent);
  EXPECT_EQ(missingParent.error().message, "mkdtemp /nonexistent-dir/x-XXXXXX: No such file or directory");
  // mkdtemp rejects a template that does not end in XXXXXX with EINVAL.
  auto noPlaceholder = TemporaryDirectory::create("/tmp/no-placeholder");
  ASSERT_FALSE(noPlaceholder);
  EXPECT_EQ(noPlaceholder.error().message, "mkdtemp /tmp/no-placeholder: Invalid argument");
}

}  // namespace
}  // namespace platform
