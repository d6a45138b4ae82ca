/*
 * Runs real children through runProcess, mostly /bin/sh -c scripts via runShell, and checks the
 * ProcessResult that comes back. It covers start failures (started and startError), exit status
 * versus signal, captured output for each OutputMode, and which diagnostic line firstErrorLine
 * picks. Other tests check the plumbing around the child. Standard input is /dev/null unless text
 * is given, large input and output flow at the same time, and a SIGPIPE from a child that stops
 * reading stays off the test process. Named variables are removed only in the child, the working
 * directory is honoured, and no descriptors or zombies are left after a run.
 */
#include "platform/process_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/file_util.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"

namespace platform {
namespace {

// Builds argv {/bin/sh, -c, script}, defaulting to StdoutOnly and no input so most tests set only
// what they check.
ProcessResult runShell(const std::string& script, OutputMode output = OutputMode::StdoutOnly,
                       std::optional<std::string> input = std::nullopt) {
  // The shell here is the program under test's child, not a way of running tools.
  return runProcess(ProcessRequest{{"/bin/sh", "-c", script}, "", std::move(input), output});
}

TEST(ProcessRunner, ReportsExitStatusAndSignalSeparately) {
  ProcessResult ok = runShell("exit 0");
  EXPECT_TRUE(ok.started);
  EXPECT_TRUE(ok.succeeded());
  EXPECT_EQ(ok.exitStatus, 0);
  EXPECT_EQ(ok.termSignal, 0);
  EXPECT_EQ(ok.failureText(), "exit status 0");

  ProcessResult failed = runShell("exit 3");
  EXPECT_TRUE(failed.started);
  EXPECT_FALSE(failed.succeeded());
  EXPECT_EQ(failed.exitStatus, 3);
  EXPECT_EQ(failed.termSignal, 0);
  EXPECT_EQ(failed.failureText(), "exit status 3");

  // $$ is the shell's own PID, so the shell signals itself; a signalled death must report
  // exitStatus -1 with the signal number, and failureText names the signal instead of an exit
  // status.
  ProcessResult killed = runShell("kill -TERM $$");
  EXPECT_TRUE(killed.started);
  EXPECT_FALSE(killed.succeeded());
  EXPECT_EQ(killed.exitStatus, -1);
  EXPECT_EQ(killed.termSignal, SIGTERM);
  EXPECT_EQ(killed.failureText(), "signal " + std::to_string(SIGTERM));
}

TEST(ProcessRunner, MissingProgramIsAResultNotACrash) {
  // A bare name goes through PATH lookup and a slashed path does not; both must come back as an
  // unstarted result with the ENOENT text, and failureText then carries startError.
  for (const std::string& program : {std::string("no-such-program-xyz"), std::string("/no/such/program")}) {
    ProcessResult result = runProcess(ProcessRequest{{program, "x"}, "", std::nullopt, OutputMode::StdoutOnly});
    EXPECT_FALSE(result.started) << program;
    EXPECT_EQ(result.startError, "No such file or directory") << program;
    EXPECT_EQ(result.failureText(), "No such file or directory") << program;
    EXPECT_FALSE(result.succeeded());
  }
  // A default request has an empty argv; only some error text is required, not particular wording.
  ProcessResult empty = runProcess(ProcessRequest{});
  EXPECT_FALSE(empty.started);
  EXPECT_FALSE(empty.startError.empty());
}

TEST(ProcessRunner, LooksProgramsUpOnPathAndPassesArgumentsVerbatim) {
  // printf repeats its format once per argument, so each argument appears followed by |. $HOME and
  // * arrive literally because no shell expands them, and the empty last argument yields a bare |.
  ProcessResult result =
      runProcess(ProcessRequest{{"printf", "%s|", "a b", "$HOME", "*", ""}, "", std::nullopt, OutputMode::StdoutOnly});
  ASSERT_TRUE(result.succeeded());
  EXPECT_EQ(result.output, "a b|$HOME|*||");
}

TEST(ProcessRunner, OutputModesRouteStandardError) {
  const std::string script = "echo out1; echo err1 >&2; echo out2; echo err2 >&2";
  EXPECT_EQ(runShell(script, OutputMode::StdoutOnly).output, "out1\nout2\n");
  // This exact interleaving holds only if both streams reach the captured output in the order they
  // were written.
  EXPECT_EQ(runShell(script, OutputMode::Combined).output, "out1\nerr1\nout2\nerr2\n");
  EXPECT_EQ(runShell(script, OutputMode::StderrOnly).output, "err1\nerr2\n");
  ProcessResult discarded = runShell(script, OutputMode::Discard);
  EXPECT_TRUE(discarded.succeeded());
  EXPECT_EQ(discarded.output, "");
}

TEST(ProcessRunner, ChildLeadsAProcessGroupOfItsOwn) {
  // Field 5 of /proc/PID/stat is the process group.
  ProcessResult result = runShell("echo $$; cut -d' ' -f5 /proc/$$/stat");
  ASSERT_TRUE(result.succeeded());
  // DropIfEmpty discards the empty piece after the final newline, leaving exactly the PID and the
  // group.
  const std::vector<std::string> lines = splitLines(result.output, LastPiece::DropIfEmpty);
  ASSERT_EQ(lines.size(), 2u) << result.output;
  EXPECT_EQ(lines[0], lines[1]);
  // Equal lines mean the shell leads its group; differing from getpgrp shows it left the test's
  // group.
  EXPECT_NE(lines[1], std::to_string(getpgrp()));
}

TEST(ProcessRunner, FindsTheLineThatSaysWhyAToolFailed) {
  // The cases fix the preference: the first E: line wins over earlier WARNING, W: or Error lines
  // and over later E: lines, a line with "error:" is taken otherwise, and a lone W: line is used
  // when nothing else is there. A trailing \r and surrounding blanks are stripped, and empty or
  // blank-only text gives an empty result.
  const std::pair<std::string, std::string> cases[] = {
      // apt: its CLI warning and W: lines first, then the E: line that matters.
      {"\nWARNING: apt does not have a stable CLI interface.\nW: Download is unsandboxed\n"
       "E: Unable to find a source package for nosuch\nE: second\n",
       "E: Unable to find a source package for nosuch"},
      {"dpkg-source: info: extracting\ndpkg-source: error: cannot read foo.dsc\r\n",
       "dpkg-source: error: cannot read foo.dsc"},
      {"  \nW: Unable to locate package nosuch\n", "W: Unable to locate package nosuch"},
      {"Error: no mirror\nE: comes later but is marked\n", "E: comes later but is marked"},
      {"", ""},
      {"\n \n", ""},
  };
  for (const auto& [diagnostics, expected] : cases) {
    EXPECT_EQ(firstErrorLine(diagnostics), expected) << diagnostics;
  }
}

TEST(ProcessRunner, StandardInputIsDevNullUnlessTextIsGiven) {
  // cat sees end of file at once on /dev/null, so only "end" appears.
  EXPECT_EQ(runShell("cat; echo end").output, "end\n");
  // The input is passed as written, with no newline added at the end.
  EXPECT_EQ(runShell("cat", OutputMode::StdoutOnly, std::string("line1\nline2")).output, "line1\nline2");
  // An empty but present input must still reach end of file, so wc counts 0.
  EXPECT_EQ(runShell("wc -c", OutputMode::StdoutOnly, std::string()).output, "0\n");
}

TEST(ProcessRunner, DrainsLargeOutputWhileFeedingLargeInput) {
  // 20 MB each way: writing all input before reading would deadlock.
  std::string input(20 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < input.size(); i += 1000) {
    input[i] = '\n';
  }
  ProcessResult result = runShell("cat", OutputMode::StdoutOnly, input);
  ASSERT_TRUE(result.succeeded());
  EXPECT_EQ(result.output.size(), input.size());
  // The strings are compared with == rather than EXPECT_EQ, so a mismatch does not print two 20 MB
  // strings.
  EXPECT_TRUE(result.output == input);

  // Output only: 20,000,000 bytes in Combined mode must be read in full, far more than a pipe
  // holds at once.
  ProcessResult generated = runShell("head -c 20000000 /dev/zero", OutputMode::Combined);
  ASSERT_TRUE(generated.succeeded());
  EXPECT_EQ(generated.output.size(), 20000000u);
}

TEST(ProcessRunner, ChildThatIgnoresItsInputDoesNotKillOrHangUs) {
  std::string input(8 * 1024 * 1024, 'y');
  // echo never reads its input, so the write end of an 8 MB feed meets a reader that has exited;
  // the run must still succeed with echo's output.
  ProcessResult result = runShell("echo done", OutputMode::StdoutOnly, input);
  ASSERT_TRUE(result.succeeded());
  EXPECT_EQ(result.output, "done\n");
  // The same with a child that closes its input early and reads nothing more.
  ProcessResult early = runShell("head -c 10 >/dev/null; echo read", OutputMode::StdoutOnly, input);
  ASSERT_TRUE(early.succeeded());
  EXPECT_EQ(early.output, "read\n");
  // No SIGPIPE is left pending for us after the run.
  sigset_t pending;
  // A SIGPIPE could only be pending here if it was blocked when raised; an unblocked default one
  // would have killed the test process.
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(ProcessRunner, LeavesNamedVariablesOutOfTheChildsEnvironment) {
  ::setenv("RUNNER_TEST_SECRET", "s3cret", 1);
  ::setenv("RUNNER_TEST_SECRET_NOT", "kept", 1);
  ::setenv("RUNNER_TEST_OTHER", "=also kept=", 1);
  // ${VAR-unset} prints "unset" only when the variable is absent, not when it is empty, so removal
  // differs visibly from an empty value.
  const std::string script = "echo \"${RUNNER_TEST_SECRET-unset}|$RUNNER_TEST_SECRET_NOT|$RUNNER_TEST_OTHER\"";
  // Without unsetEnvironment the child sees all three, which shows they were exported.
  EXPECT_EQ(runShell(script).output, "s3cret|kept|=also kept=\n");
  ProcessRequest request{{"/bin/sh", "-c", script}, "", std::nullopt, OutputMode::StdoutOnly};
  // Names match whole: RUNNER_TEST, which is not set, removes nothing, and RUNNER_TEST_SECRET
  // leaves RUNNER_TEST_SECRET_NOT alone.
  request.unsetEnvironment = {"RUNNER_TEST_SECRET", "RUNNER_TEST"};
  EXPECT_EQ(runProcess(request).output, "unset|kept|=also kept=\n");
  // Our own environment is untouched.
  EXPECT_STREQ(::getenv("RUNNER_TEST_SECRET"), "s3cret");
  for (const char* name : {"RUNNER_TEST_SECRET", "RUNNER_TEST_SECRET_NOT", "RUNNER_TEST_OTHER"}) {
    ::unsetenv(name);
  }
}

TEST(ProcessRunner, RunsInTheRequestedWorkingDirectory) {
  auto directory = TemporaryDirectory::create("/tmp/runner-test-XXXXXX");
  ASSERT_TRUE(directory);
  ProcessResult result = runProcess(ProcessRequest{{"pwd"}, directory->path(), std::nullopt, OutputMode::StdoutOnly});
  ASSERT_TRUE(result.succeeded());
  EXPECT_EQ(result.output, directory->path() + "\n");

  ProcessResult missing =
      runProcess(ProcessRequest{{"pwd"}, directory->path() + "/absent", std::nullopt, OutputMode::StdoutOnly});
  // A working directory that cannot be entered counts as a failed start, with the same ENOENT text
  // as a missing program.
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.startError, "No such file or directory");
}

// Lists the descriptors this test process would pass on through exec anyway
// (the test harness may hand some down); the runner must add none to them.
std::set<std::string> inheritableDescriptors() {
  std::set<std::string> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::string name = entry.path().filename();
    // An entry that is no longer open makes F_GETFD return -1 and is skipped.
    int flags = fcntl(std::stoi(name), F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
      fds.insert(name);
    }
  }
  return fds;
}

TEST(ProcessRunner, ChildInheritsOnlyItsStandardDescriptors) {
  // With input and output pipes both in play.
  std::set<std::string> inherited = inheritableDescriptors();
  // 0, 1 and 2 are expected in the child whatever the test process holds, because the runner sets
  // them up.
  inherited.insert({"0", "1", "2"});
  // Input text together with Combined mode makes the runner open both an input pipe and an output
  // pipe.
  ProcessResult result =
      runProcess(ProcessRequest{{"ls", "/proc/self/fd"}, "", std::string("unused"), OutputMode::Combined});
  ASSERT_TRUE(result.succeeded());
  std::istringstream lines(result.output);
  std::vector<std::string> extra;
  for (std::string line; std::getline(lines, line);) {
    if (inherited.count(line) == 0) {
      extra.push_back(line);
    }
  }
  // Only one unknown entry is allowed: the descriptor ls opens on /proc/self/fd while listing it.
  EXPECT_EQ(extra.size(), 1u) << "only the descriptor ls opens to list the directory:\n" << result.output;
}

TEST(ProcessRunner, LeavesNoDescriptorsOrZombiesBehind) {
  // Counted in-process: a child listing our descriptors could see the write end
  // of its own output pipe before we close it.
  auto countFds = [] { return listDirectory("/proc/self/fd").value_or(std::vector<std::string>{}).size(); };
  // Twenty rounds of failing runs and failed starts, all with input pipes, must leave the count
  // unchanged, so every path closes each pipe end it opened.
  auto before = countFds();
  for (int i = 0; i < 20; ++i) {
    runShell("echo x >&2; exit 1", OutputMode::Combined, std::string("input"));
    runProcess(ProcessRequest{{"no-such-program-xyz"}, "", std::string("x"), OutputMode::Combined});
  }
  EXPECT_EQ(countFds(), before);
  // A return of 0 would mean a child still exists that was never waited for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // ECHILD: every child was reaped
}

}  // namespace
}  // namespace platform
