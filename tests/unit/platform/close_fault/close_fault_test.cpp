// A write error that only close() reports (NFS, a quota) must fail the atomic
// write before anything is renamed into place. No local file system fails a
// close on demand, so this executable, and only it, defines close() itself: the
// program's definition comes before the C library's, so the platform code
// calls it. It fails the next close of a temporary file once armed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_util.h"
#include "platform/temporary_directory.h"

namespace {

std::atomic<bool> g_failTemporaryClose{false};

// Tells whether fd is open on a file whose name marks it as a temporary file.
bool isTemporaryFile(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) {
    return false;
  }
  target[length] = '\0';
  return std::strstr(target, ".tmp") != nullptr;
}

}  // namespace

extern "C" int close(int fd) {
  const bool fail = g_failTemporaryClose.load() && isTemporaryFile(fd);
  const int closed = static_cast<int>(::syscall(SYS_close, fd));
  if (fail && closed == 0) {
    g_failTemporaryClose = false;
    errno = EIO;
    return -1;
  }
  return closed;
}

namespace platform {
namespace {

class CloseFault : public ::testing::Test {
protected:
  void SetUp() override {
    auto created = TemporaryDirectory::create("/tmp/close-fault-test-XXXXXX");
    ASSERT_TRUE(created);
    m_directory.emplace(std::move(*created));
  }
  std::string path(const std::string& name) const { return m_directory->path() + "/" + name; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_directory->path())) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string contentOf(const std::string& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }
  std::optional<TemporaryDirectory> m_directory;
};

TEST_F(CloseFault, AFailedCloseKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const std::string target = path("report.yaml");
  ASSERT_TRUE(writeFileAtomically(target, "old\n", 0644));

  g_failTemporaryClose = true;
  const Result<void> written = writeFileAtomically(target, "new\n", 0644);
  ASSERT_FALSE(g_failTemporaryClose) << "the temporary file was never closed";
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "write " + target + ": Input/output error");
  EXPECT_EQ(contentOf(target), "old\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"report.yaml"});
}

TEST_F(CloseFault, AFailedCloseKeepsACommittedTemporaryFileOutOfPlace) {
  const std::string target = path("book.xlsx");
  const std::string temporary = path(".book.xlsx.tmp1");
  std::ofstream(target) << "old";
  std::ofstream(temporary) << "new";

  g_failTemporaryClose = true;
  const Result<void> committed = commitTemporaryFile(temporary, target, 0644);
  ASSERT_FALSE(g_failTemporaryClose);
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().message, "write " + target + ": Input/output error");
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"book.xlsx"});
}

}  // namespace
}  // namespace platform
