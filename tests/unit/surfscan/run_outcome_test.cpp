// Fatal paths stop the run with their message, which main prints as before.
#include "surfscan/run_outcome.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/temporary_directory.h"
#include "surfscan/api_change_list.h"
#include "surfscan/workspace.h"

namespace {

TEST(RunOutcome, FatalPathsCarryTheirMessageToMain) {
  auto directory = platform::TemporaryDirectory::create("/tmp/run_outcome_testXXXXXX");
  ASSERT_TRUE(directory);
  const std::string dir = directory->path();
  // A regular file at dir/report means no directory can be made beneath it.
  std::ofstream(dir + "/report") << "a file where a directory must go\n";

  // Asks for dir/report/api, which cannot be made because its parent is that file.
  const Outcome<void> made = initWorkSpace({{"report", dir + "/report/api"}});
  ASSERT_FALSE(made);
  ::testing::internal::CaptureStdout();
  // reportStop prints the message at error level with the exit notice, and returns exit status 1.
  EXPECT_EQ(reportStop(made.error()), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Error]  mkdirreportfail\n程序退出.\n");

  // dir is a directory, so reading it as the apt change list fails with the path and status 1.
  const Outcome<SourceMap> sources = getSourceName("apt", dir);
  ASSERT_FALSE(sources) << "a directory is no change list";
  EXPECT_EQ(sources.error().message, dir + " read fail.");
  EXPECT_EQ(sources.error().status, 1);
}

}  // namespace
