// The failure records beside the failure lists, and the outcome counts.
#include "surfscan/check_failures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_util.h"
#include "platform/logger.h"
#include "platform/temporary_directory.h"
#include "surfscan/check_tally.h"

namespace {

// Records go to report/checkFailures.txt relative to the working directory. The test moves into a
// temporary directory and moves back before any later ASSERT could return early.
TEST(CheckFailures, RecordsReadBackWhateverTheyHold) {
  auto directory = platform::TemporaryDirectory::create("/tmp/check_failures_testXXXXXX");
  ASSERT_TRUE(directory);
  const std::filesystem::path start = std::filesystem::current_path();
  std::filesystem::current_path(directory->path());
  ASSERT_TRUE(platform::makeDirectories("report"));
  // A name the fetch refused may hold anything; a reason keeps its first line, cut
  // short on a character boundary.
  const std::string longReason = std::string(398, 'x') + "无法下载";
  // The name holds a tab, a blank and quotes and reads back unchanged. The reason's second line is
  // dropped.
  const CheckFailure odd{"abi", "a\tb \"c\"", "1:2.0", "1:9.9", "DownloadDeb", "E: first line\nsecond line"};
  const CheckFailure cut{"api", "zlib", "1", "2", "CreateJson", longReason};
  recordCheckFailure(odd);
  recordCheckFailure(cut);
  const std::string content = platform::readWholeFile("report/checkFailures.txt").value_or("");
  std::filesystem::current_path(start);

  // A line that isn't JSON and a JSON line holding only Mode are both skipped, so only the two
  // written records are read.
  const std::vector<CheckFailure> read = parseCheckFailures(content + "not a record\n{\"Mode\":\"api\"}\n");
  ASSERT_EQ(read.size(), 2u) << content;
  EXPECT_EQ(read[0].name, odd.name);
  EXPECT_EQ(read[0].newVersion, "1:9.9");
  EXPECT_EQ(read[0].reason, "E: first line");
  EXPECT_EQ(read[1].reason, std::string(398, 'x') + "…");
}

TEST(CheckFailures, ReasonsFromFetchesAndLoggerLines) {
  const platform::Result<void> ok;
  const platform::Result<void> refused = platform::fail("invalid package name or version: a b=1");
  const platform::Result<void> missing =
      platform::fail("apt download x=9: exit status 100", "E: Version '9' for 'x' was not found");
  // When only the second fetch failed, the reason is its message, then ": ", then its detail text.
  EXPECT_EQ(fetchFailureReason(ok, missing), "apt download x=9: exit status 100: E: Version '9' for 'x' was not found");
  // When both fetches failed, the reason starts with the first message, then "; ", then the second
  // failure's text.
  EXPECT_EQ(fetchFailureReason(refused, missing).find("invalid package name or version: a b=1; apt download"), 0u);

  EXPECT_EQ(lastLoggedMessage("", "nothing logged"), "nothing logged");
  // With log text, the result is the message of the last formatted line without its log prefix.
  // With none, the fallback is returned.
  EXPECT_EQ(lastLoggedMessage(platform::formatLogLine("first") + platform::formatLogLine("open x.json: denied"), ""),
            "open x.json: denied");
}

TEST(CheckTally, CountsEveryCheckOnce) {
  CheckTally tally;
  // Five outcomes, each counted once. Changed and incompatible are separate counts, and two Failed
  // outcomes give "2 failed".
  for (CheckOutcome outcome : {CheckOutcome::Changed, CheckOutcome::Incompatible, CheckOutcome::Unchanged,
                               CheckOutcome::Failed, CheckOutcome::Failed}) {
    tally.add(outcome);
  }
  EXPECT_EQ(summaryLine(tally), "Summary: 5 checked, 2 changed, 1 unchanged, 1 incompatible, 2 failed");
  // This tally with failures gives Failed; an empty tally gives Passed.
  EXPECT_EQ(tally.verdict(), Verdict::Failed);
  EXPECT_EQ(summaryLine(CheckTally{}), "Summary: 0 checked, 0 changed, 0 unchanged, 0 incompatible, 0 failed");
  EXPECT_EQ(CheckTally{}.verdict(), Verdict::Passed);
}

}  // namespace
