#include "platform/forked_job.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "platform/file_util.h"
#include "platform/logger.h"
#include "platform/process_runner.h"
#include "platform/run_lock.h"
#include "platform/temporary_directory.h"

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

// Tells whether a process has ended: reaped if it was ours, or a zombie of some other.
bool ended(pid_t pid) {
  ::waitpid(pid, nullptr, WNOHANG);
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || text.compare(close, 3, ") Z") == 0;
}

// Waits (10 s at most) until path holds a process id, and returns it.
pid_t pidWrittenTo(const std::string& path) {
  for (int tick = 0; tick < 1000; ++tick) {
    std::ifstream in(path);
    pid_t pid = 0;
    if (in >> pid && pid > 0) {
      return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

TEST(ForkedJob, EndsWithItsKilledParentAndHoldsNoneOfItsLocks) {
  auto scratch = TemporaryDirectory::create("/tmp/forked-job-XXXXXX");
  ASSERT_TRUE(scratch);
  const std::string dir = scratch->path();
  const pid_t run = ::fork();
  ASSERT_GE(run, 0);
  if (run == 0) {
    // A run holding its lock, with a job whose tool never ends.
    auto lock = RunLock::acquire(dir + "/lock");
    auto job = ForkedJob::start([&dir] {
      std::ofstream(dir + "/job") << ::getpid() << '\n';
      ProcessRequest request;
      request.argv = {"/bin/sh", "-c", "echo $$ > \"$0\"/tool; exec sleep 60", dir};
      runProcess(request);
      return 0;
    });
    if (!lock || !job) {
      ::_exit(1);
    }
    ::pause();
    ::_exit(0);
  }
  const pid_t job = pidWrittenTo(dir + "/job");
  const pid_t tool = pidWrittenTo(dir + "/tool");
  ::kill(run, SIGKILL);
  ::waitpid(run, nullptr, 0);
  ASSERT_GT(job, 0);
  ASSERT_GT(tool, 0);
  // At once, whether or not the job has ended yet.
  EXPECT_TRUE(RunLock::acquire(dir + "/lock"));
  for (int tick = 0; tick < 1000 && !(ended(job) && ended(tool)); ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const pid_t pid : {job, tool}) {
    EXPECT_TRUE(ended(pid));
    if (!ended(pid)) {
      ::kill(pid, SIGKILL);
    }
  }
}

}  // namespace
}  // namespace platform
