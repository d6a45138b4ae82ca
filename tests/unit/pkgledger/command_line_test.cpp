/*
 * Tests the command-line side of pkgledger: splitting list-file content into lines, refusing list
 * paths that cannot be read, and how a run reports a report file it cannot write. The run test
 * moves the working directory to a temporary one, because the list and report names are relative,
 * and moves it back at the end.
 */
#include "pkgledger/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/temporary_directory.h"

namespace {

using Lines = std::vector<std::string>;

// Only trailing line feeds are dropped. Empty content still yields one empty line, and carriage
// returns, inner empty lines and leading blanks are kept.
TEST(SplitListLines, KeepsEverythingButTrailingLineFeeds) {
  const struct {
    std::string content;
    Lines lines;
  } cases[] = {
      {"", {""}},
      {"\n\n\n", {""}},
      {"libfoo", {"libfoo"}},
      {"libfoo\nbar\n\n\n", {"libfoo", "bar"}},
      {"libfoo\n\nbar\n", {"libfoo", "", "bar"}},
      {"libfoo\r\nbar\r\n", {"libfoo\r", "bar\r"}},
      {"libfoo 1.0-1\n bar\n", {"libfoo 1.0-1", " bar"}},
      {"\nlibfoo", {"", "libfoo"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitListLines(c.content), c.lines) << "content: " << c.content;
  }
}

TEST(ReadListFile, NamesTheFileItCannotRead) {
  // A device or a directory is refused at once; reading it would never end or fail.
  for (const std::string path : {"/nonexistent/list.txt", "/dev/zero", "/"}) {
    const auto lines = readListFile(path);
    ASSERT_FALSE(lines) << path;
    // The error message must name the path that was refused.
    EXPECT_NE(lines.error().message.find(path), std::string::npos) << lines.error().message;
  }
}

// Counts matches that may overlap, since each search restarts one character after the previous
// hit.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(RunPkgledger, AReportThatCannotBeWrittenIsToldOnceByWhatTheRunReturns) {
  auto scratch = platform::TemporaryDirectory::create("/tmp/run_pkgledger_testXXXXXX");
  ASSERT_TRUE(scratch);
  const std::filesystem::path before = std::filesystem::current_path();
  // "list" and each report name resolve against this directory, which is why the previous working
  // directory is restored after the loop.
  std::filesystem::current_path(scratch->path());
  // A name no package can have: its record fails without asking any tool.
  std::ofstream("list") << "!\n";
  const struct {
    const char* output;
    const char* report;
    bool onStandardOutput;  // the workbook's failure has always been a plain stdout line
  } cases[] = {{"yaml", "report.yaml", false}, {"json", "report.json", false}, {"xlsx", "report.xlsx", true}};
  for (const auto& c : cases) {
    // A directory in the report's place cannot be replaced by a file.
    std::filesystem::create_directory(c.report);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const platform::RunEnd end = runPkgledger({"-filename", "list", "-output", c.output});
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // The unwritable report makes the run return status 1. The run prints nothing about the report
    // itself; it is named once in the returned text, on stdout for the workbook and on stderr
    // otherwise.
    EXPECT_EQ(end.status, 1) << c.output;
    EXPECT_EQ(occurrences(printed, c.report), 0u) << c.output << ": printed by the run itself:\n" << printed;
    const std::string& told = c.onStandardOutput ? end.standardOutput : end.standardError;
    EXPECT_EQ(occurrences(end.standardOutput + end.standardError, c.report), 1u) << c.output;
    EXPECT_EQ(occurrences(told, c.report), 1u) << c.output;
    // The single list line counts as one package with one failed source look-up, and the summary
    // still ends stderr.
    EXPECT_TRUE(
        end.standardError.ends_with("Summary: 1 packages, 1 failed source look-ups, 0 failed licence fetches\n"))
        << end.standardError;
  }
  std::filesystem::current_path(before);
}

}  // namespace
