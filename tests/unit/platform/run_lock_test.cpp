/*
 * Tests RunLock::acquire, which takes an exclusive flock on a lock file and returns either a
 * RunLock or an error carrying a message and heldByAnother. RunLockTest gives each test a fresh
 * temporary directory and builds paths inside it. Contention is refused, a move keeps the lock
 * held, and a stale unlocked file is taken over. On release the file is removed only if it is
 * still the one the lock made, and a missing parent or a symbolic link is refused.
 */
#include "platform/run_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/temporary_directory.h"

namespace platform {
namespace {

class RunLockTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto created = TemporaryDirectory::create("/tmp/run-lock-test-XXXXXX");
    ASSERT_TRUE(created);
    // The directory is made only in SetUp, so it is held in an optional and kept until the fixture
    // is destroyed.
    m_directory.emplace(std::move(*created));
  }
  std::string path(const std::string& name) const { return m_directory->path() + "/" + name; }
  std::optional<TemporaryDirectory> m_directory;
};

TEST_F(RunLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  const std::string lockPath = path(".run.lock");
  {
    auto first = RunLock::acquire(lockPath);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_TRUE(std::filesystem::exists(lockPath));
    // flock excludes every other open file description, in this process too.
    auto second = RunLock::acquire(lockPath);
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error().heldByAnother);
    EXPECT_EQ(second.error().message, "lock " + lockPath + " is held by another process");
    // Moving the lock keeps it held.
    RunLock moved(std::move(*first));
    EXPECT_FALSE(RunLock::acquire(lockPath));
  }
  // Release removes the file the lock created, and a fresh acquire then succeeds.
  EXPECT_FALSE(std::filesystem::exists(lockPath));
  EXPECT_TRUE(RunLock::acquire(lockPath));
}

TEST_F(RunLockTest, TakesOverAFileThatNoRunHolds) {
  // A lock file that a killed run left behind holds no lock.
  std::ofstream(path(".left.lock")) << "";
  auto lock = RunLock::acquire(path(".left.lock"));
  ASSERT_TRUE(lock) << lock.error().message;
}

TEST_F(RunLockTest, KeepsAnotherRunsFileThatTookItsName) {
  const std::string lockPath = path(".run.lock");
  {
    auto lock = RunLock::acquire(lockPath);
    ASSERT_TRUE(lock);
    // Someone removes our file and another run makes its own under the name.
    std::filesystem::remove(lockPath);
    std::ofstream(lockPath) << "theirs";
  }
  // Release must see that the file under the name is no longer its own and leave it in place.
  EXPECT_TRUE(std::filesystem::exists(lockPath));
}

TEST_F(RunLockTest, RefusesWhatItCannotMakeOrThatIsALink) {
  auto missing = RunLock::acquire(path("absent/.run.lock"));
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().heldByAnother);
  EXPECT_EQ(missing.error().message, "lock " + path("absent/.run.lock") + ": No such file or directory");

  // The link's target does not exist; the ELOOP text shows the final link is refused rather than
  // followed, and the last check confirms nothing was created at the target.
  std::filesystem::create_symlink(path("elsewhere"), path(".planted.lock"));
  auto planted = RunLock::acquire(path(".planted.lock"));
  ASSERT_FALSE(planted);
  EXPECT_FALSE(planted.error().heldByAnother);
  EXPECT_EQ(planted.error().message, "lock " + path(".planted.lock") + ": Too many levels of symbolic links");
  EXPECT_FALSE(std::filesystem::exists(path("elsewhere")));
}

}  // namespace
}  // namespace platform
