// Appending to report files and the console line forms.
#include "surfscan/workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/temporary_directory.h"
#include "surfscan/console_log.h"

namespace {

// writeString appends to the file and creates it when it is absent.
TEST(ReportFile, AppendsAndNeverTruncates) {
  auto directory = platform::TemporaryDirectory::create("/tmp/report_file_testXXXXXX");
  ASSERT_TRUE(directory);
  const std::string path = directory->path() + "/r.txt";
  // A fixed umask makes the created mode predictable: under umask 022 the file is expected to end
  // up 0755.
  const mode_t previous = umask(022);
  writeString(path, "one\n");
  writeString(path, "two");
  // Restored before any assertion can return early.
  umask(previous);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo");
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0755u);

  // The warning names the real reason the file could not be opened.
  std::ofstream(directory->path() + "/file") << "x";
  // Three ways opening fails: a missing parent directory, a path that is itself a directory, and a
  // parent that is a regular file.
  const struct {
    std::string path;
    std::string reason;
  } failures[] = {
      {directory->path() + "/no/such.txt", "no such file or directory"},
      {directory->path(), "is a directory"},
      {directory->path() + "/file/x.txt", "not a directory"},
  };
  for (const auto& failure : failures) {
    ::testing::internal::CaptureStdout();
    writeString(failure.path, "x\n");
    // Each failure gives two warnings: first the open error in lower case, then the write warning
    // quoting the text with its newline.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Warning]  open " + failure.path + ": " + failure.reason +
                                                            "\n[Warning]  Write x\n to " + failure.path + " Fail.\n");
  }
}

TEST(ConsoleLog, Levels) {
  ::testing::internal::CaptureStdout();
  Log("x", kLogOk);
  Log("y", kLogWarning);
  // A level with no name prints the bare text. The fatal level adds the exit notice but does not
  // end the process, since the test keeps running.
  Log("z", 7);
  Log("bad", kLogFatal);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Ok]  x\n[Warning]  y\nz\n[Error]  bad\n程序退出.\n");
}

}  // namespace
