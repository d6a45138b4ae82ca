// Interruptions delivered to a real process: each case runs in a death-test
// child (forked, so it shares the fixture's paths) that raises the signal
// itself, and the parent checks what is left.
#include "platform/interrupt_cleanup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/process_runner.h"
#include "platform/temporary_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

const struct {
  const char* name;
  int number;
} kSignals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// A shell without job control hands its background jobs SIGINT ignored, and
// an ignored signal gets no handler: the tests want the handlers.
void defaultActions() {
  for (const auto& entry : kSignals) {
    std::signal(entry.number, SIG_DFL);
  }
}

void touch(const std::string& path) { std::ofstream(path) << "x"; }

// Tells whether pid is a process that still runs (a zombie has ended).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t nameEnd = text.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < text.size() && text[nameEnd + 2] != 'Z';
}

class InterruptCleanup : public ::testing::Test {
protected:
  void SetUp() override {
    defaultActions();
    auto created = TemporaryDirectory::create("/tmp/interrupt-cleanup-test-XXXXXX");
    ASSERT_TRUE(created);
    m_directory.emplace(std::move(*created));
  }
  std::string path(const std::string& name) const { return m_directory->path() + "/" + name; }
  std::optional<TemporaryDirectory> m_directory;
};

TEST_F(InterruptCleanup, RemovesRegisteredFilesAndTreesThenDiesOfTheSignal) {
  for (const auto& entry : kSignals) {
    SCOPED_TRACE(entry.name);
    const std::string file = path("file");
    const std::string tree = path("tree");
    const std::string released = path("released");
    touch(file);
    fs::create_directories(tree + "/a/b");
    touch(tree + "/a/b/c");
    fs::create_symlink(released, tree + "/link");
    touch(released);
    EXPECT_EXIT(
        {
          const InterruptRemoval removeFile(file);
          const InterruptRemoval removeTree(tree);
          { const InterruptRemoval ended(released); }
          std::raise(entry.number);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(entry.number), "");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    // A link inside a tree is removed, not followed, and a guard that ended
    // no longer removes its path.
    EXPECT_TRUE(fs::exists(released));
    fs::remove(released);
  }
}

TEST_F(InterruptCleanup, DeferredSignalTakesEffectWhenTheGuardEnds) {
  const std::string file = path("file");
  const std::string finished = path("finished");
  touch(file);
  EXPECT_EXIT(
      {
        const InterruptRemoval removal(file);
        {
          const DeferredInterruption hold;
          std::raise(SIGTERM);
          // Still here, with nothing removed yet: the held work can finish.
          if (fs::exists(file)) {
            touch(finished);
          }
        }
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(fs::exists(finished));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(InterruptCleanup, CaughtSignalIsRecordedAndRaisedAgainWhenTheGuardEnds) {
  const std::string file = path("file");
  const std::string finished = path("finished");
  touch(file);
  EXPECT_EXIT(
      {
        const InterruptRemoval removal(file);
        {
          const CaughtInterruption caught;
          std::raise(SIGINT);
          if (caught.caught() && fs::exists(file)) {
            touch(finished);
          }
        }
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
  EXPECT_TRUE(fs::exists(finished));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(InterruptCleanup, EndsARunningChildsWholeGroupBeforeRemoving) {
  const std::string pidFile = path("pids");
  const std::string tree = path("work");
  fs::create_directories(tree);
  EXPECT_EXIT(
      {
        const InterruptRemoval removal(tree);
        // The child starts a grandchild in its group, as apt source starts
        // dpkg-source, and both keep writing into the registered tree.
        std::thread runner([&] {
          ProcessRequest request;
          request.argv = {"/bin/sh", "-c",
                          "(while :; do echo x >> " + tree + "/out; sleep 0.01; done) & echo $$ $! > " + pidFile +
                              ".new; mv " + pidFile + ".new " + pidFile + "; wait"};
          runProcess(request);
        });
        runner.detach();
        while (!fs::exists(pidFile)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  std::ifstream pids(pidFile);
  pid_t child = 0;
  pid_t grandchild = 0;
  ASSERT_TRUE(pids >> child >> grandchild);
  EXPECT_FALSE(running(child));
  EXPECT_FALSE(running(grandchild));
  // The group ended before the removal, so nothing refilled the tree meanwhile.
  EXPECT_FALSE(fs::exists(tree));
}

}  // namespace
}  // namespace platform
