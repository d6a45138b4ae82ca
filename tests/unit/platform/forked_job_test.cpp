#include "platform/forked_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "platform/file_util.h"
#include "platform/logger.h"

namespace platform {
namespace {

std::string streamText(const ForkedJob& job, int stream) {
  std::string text;
  for (const OutputChunk& chunk : job.output()) {
    if (chunk.stream == stream) {
      text += chunk.text;
    }
  }
  return text;
}

TEST(ForkedJob, CapturesBothStreamsAndTheBodysStatus) {
  // Buffered text of the parent must not reach the job's output a second time.
  std::cout << "parent's";
  auto job = ForkedJob::start([] {
    std::cout << "1/2 " << std::flush;
    logLine("a logger line");
    std::cout << "[Ok]  done\n";
    return 3;
  });
  std::cout << std::flush;
  ASSERT_TRUE(job);
  ForkedJob& running = **job;
  waitForAnyJob({&running});
  ASSERT_TRUE(running.finished());
  EXPECT_EQ(running.exitStatus(), 3);
  EXPECT_EQ(running.endText(), "exit status 3");
  EXPECT_EQ(streamText(running, STDOUT_FILENO), "1/2 [Ok]  done\n");
  EXPECT_TRUE(streamText(running, STDERR_FILENO).ends_with(" a logger line\n"));
}

TEST(ForkedJob, WaitsForAnyOfSeveralAndEndsTheOnesLeft) {
  auto slow = ForkedJob::start([] {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
  });
  auto throwing = ForkedJob::start([]() -> int { throw std::runtime_error("no"); });
  ASSERT_TRUE(slow && throwing);
  waitForAnyJob({slow->get(), throwing->get()});
  EXPECT_FALSE((*slow)->finished());
  ASSERT_TRUE((*throwing)->finished());
  EXPECT_EQ((*throwing)->exitStatus(), 70);
  const auto start = std::chrono::steady_clock::now();
  slow->reset();  // ends the sleeping job and reaps it
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace platform
