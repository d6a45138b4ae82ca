#include "imgdelta/command_line.h"

#include <gtest/gtest.h>

#include "platform/temporary_directory.h"

namespace {

TEST(RunImgdelta, AFailedSaveIsToldOnceByWhatTheRunReturns) {
  auto scratch = platform::TemporaryDirectory::create("/tmp/run_imgdelta_testXXXXXX");
  ASSERT_TRUE(scratch);
  Settings settings;
  settings.xlsxName = scratch->path() + "/no/such/dir/book.xlsx";
  testing::internal::CaptureStdout();
  // No image: the reason sheet is rebuilt (and says the change sheet is missing), then the save fails.
  const platform::RunEnd end = runImgdelta({"xlsx"}, settings);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(end.status, 1);
  EXPECT_TRUE(end.standardOutput.starts_with("save " + settings.xlsxName + " failed. e: ")) << end.standardOutput;
  EXPECT_EQ(end.standardOutput.find('\n'), end.standardOutput.size() - 1) << end.standardOutput;
  EXPECT_EQ(printed.find("save "), std::string::npos) << "printed by the run itself:\n" << printed;
}

}  // namespace
