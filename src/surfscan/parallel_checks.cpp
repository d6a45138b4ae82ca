#include "surfscan/parallel_checks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/file_util.h"
#include "platform/forked_job.h"
#include "platform/interrupt_cleanup.h"
#include "platform/progress.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"
#include "platform/unique_fd.h"
#include "surfscan/console_log.h"
#include "surfscan/report_merge.h"
#include "surfscan/workspace.h"

namespace {

// The scratch root of a run with jobs: this prefix and six random characters.
const char* const kScratchPrefix = ".surfscan-jobs.";

// Exit statuses of a job: what the check found, or its stop; anything else is
// a job that crashed.
constexpr int kJobUnchanged = 0;
constexpr int kJobFailed = 1;
constexpr int kJobStopped = 2;
constexpr int kJobChanged = 3;
constexpr int kJobIncompatible = 4;
constexpr int kJobBroken = 5;
// Where a stopped job leaves its stop, beside its workspace.
const char* const kStopFile = "job.stop";
// Finished checks wait for their turn with their scratch trees: bound how far
// the started checks may run ahead of the next one to be shown.
constexpr long long kLookAhead = 4;

// Runs a check inside its scratch directory; a stop travels to the parent in a file.
int runJob(const PackageCheck& check, const std::string& directory) {
  if (::chdir(directory.c_str()) != 0) {
    return kJobBroken;
  }
  // The list's run made its workspace before the first check; so does each scratch one.
  Outcome<CheckOutcome> checked = CheckOutcome::Unchanged;
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    checked = tl::unexpected(made.error());
  } else {
    checked = check.run();
  }
  if (checked) {
    switch (*checked) {
    case CheckOutcome::Unchanged:
      return kJobUnchanged;
    case CheckOutcome::Changed:
      return kJobChanged;
    case CheckOutcome::Incompatible:
      return kJobIncompatible;
    case CheckOutcome::Failed:
      return kJobFailed;
    }
  }
  const RunStop& stop = checked.error();
  const std::string text =
      std::to_string(stop.status) + "\n" + std::to_string(static_cast<int>(stop.channel)) + "\n" + stop.message;
  return platform::writeFileAtomically(kStopFile, text, 0600) ? kJobStopped : kJobBroken;
}

RunStop readStop(const std::string& path) {
  const platform::Result<std::string> text = platform::readWholeFile(path);
  if (!text) {
    return RunStop{"surfscan -jobs: " + text.error().message, StopChannel::StandardError, 1};
  }
  const std::size_t first = text->find('\n');
  const std::size_t second = text->find('\n', first + 1);
  RunStop stop;
  stop.status = std::stoi(text->substr(0, first));
  stop.channel = static_cast<StopChannel>(std::stoi(text->substr(first + 1, second - first - 1)));
  stop.message = text->substr(second + 1);
  return stop;
}

// Moves what a check fetched into the workspace's sources/, as if fetched
// there; an entry of the same name goes first, as a new fetch replaces it.
void adoptFetched(const std::string& scratch) {
  for (const char* key : {"sourceOld", "sourceNew"}) {
    const std::string& directory = workSpaceDir(key);
    const std::string fetched = scratch + "/" + directory;
    for (const std::string& name : platform::listDirectory(fetched).value_or(std::vector<std::string>{})) {
      platform::removeTree(directory + "/" + name);
      std::rename((fetched + "/" + name).c_str(), (directory + "/" + name).c_str());
    }
  }
}

// Shows and keeps what a finished check did, as if it had run here; returns what it found or its stop.
Outcome<CheckOutcome> commitJob(const platform::ForkedJob& job, const std::string& scratch, std::size_t index,
                                std::size_t total) {
  if (Outcome<void> made = initWorkSpace(workSpace()); !made) {
    return tl::unexpected(made.error());
  }
  for (const platform::OutputChunk& chunk : job.output()) {
    platform::writeToDescriptor(chunk.stream, chunk.text);
  }
  const std::string report = scratch + "/" + workSpaceDir("report");
  if (platform::isRealDirectory(report)) {
    const std::string& into = workSpaceDir("report");
    if (const platform::Result<void> merged = mergeReportTree(report, into, into); !merged) {
      if (merged.error().diskFull) {
        return fullDiskStop("merge " + into);
      }
      Log(merged.error().message, kLogWarning);
    }
  }
  adoptFetched(scratch);
  switch (job.exitStatus()) {
  case kJobUnchanged:
    return CheckOutcome::Unchanged;
  case kJobChanged:
    return CheckOutcome::Changed;
  case kJobIncompatible:
    return CheckOutcome::Incompatible;
  case kJobFailed:
    return CheckOutcome::Failed;
  case kJobStopped:
    return tl::unexpected(readStop(scratch + "/" + kStopFile));
  default:
    return tl::unexpected(RunStop{"surfscan -jobs: the check of package " + std::to_string(index + 1) + "/" +
                                      std::to_string(total) + " ended with " + job.endText(),
                                  StopChannel::StandardError, 1});
  }
}

// Tells, while the check to be shown next still runs, how many checks are done
// and which one holds back the finished ones; once per finished check.
class WaitProgress {
public:
  explicit WaitProgress(const std::vector<PackageCheck>& checks) : m_checks(checks) {}

  void waiting(std::size_t shown, std::size_t finished) {
    if (finished == 0 || shown + finished == m_lastDone) {
      return;
    }
    m_lastDone = shown + finished;
    m_lines.step(m_lastDone, m_checks.size(),
                 "done; waiting for " + m_checks[shown].label + " (" + std::to_string(finished) +
                     (finished == 1 ? " finished check waits)" : " finished checks wait)"));
  }

private:
  const std::vector<PackageCheck>& m_checks;
  platform::ProgressLines m_lines = platform::ProgressLines::fromEnvironment();
  std::size_t m_lastDone = 0;
};

Outcome<CheckTally> runForked(const std::vector<PackageCheck>& checks, std::size_t jobs) {
  platform::Result<platform::TemporaryDirectory> scratchRoot =
      platform::TemporaryDirectory::create(std::string(kScratchPrefix) + "XXXXXX");
  if (!scratchRoot) {
    return tl::unexpected(RunStop{"surfscan -jobs: " + scratchRoot.error().message, StopChannel::StandardError, 1});
  }
  const platform::InterruptRemoval removal(scratchRoot->path());
  // Every job inherits this shared lock and holds it until it ends, so that
  // after a killed run the next one knows when the root is no job's any more.
  const platform::UniqueFd scratchLock(::open(scratchRoot->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (scratchLock) {
    ::flock(scratchLock.get(), LOCK_SH);
  }
  // Declared after the scratch root, so that every job has ended before its tree goes.
  std::map<std::size_t, std::unique_ptr<platform::ForkedJob>> started;
  std::map<std::size_t, std::string> startErrors;
  const auto scratchOf = [&](std::size_t index) { return scratchRoot->path() + "/" + std::to_string(index + 1); };

  CheckTally tally;
  WaitProgress progress(checks);
  std::size_t next = 0;
  for (std::size_t shown = 0; shown < checks.size();) {
    std::size_t running = 0;
    for (const auto& [index, job] : started) {
      running += job->finished() ? 0 : 1;
    }
    while (next < checks.size() && startErrors.empty() && running < jobs && next < shown + jobs * kLookAhead) {
      const std::string directory = scratchOf(next);
      platform::Result<std::unique_ptr<platform::ForkedJob>> job = platform::makeDirectories(directory).and_then(
          [&] { return platform::ForkedJob::start([&, next] { return runJob(checks[next], directory); }); });
      if (!job) {
        startErrors[next] = job.error().message;
        break;
      }
      started[next++] = std::move(*job);
      ++running;
    }
    if (const auto failedStart = startErrors.find(shown); failedStart != startErrors.end()) {
      return tl::unexpected(RunStop{"surfscan -jobs: " + failedStart->second, StopChannel::StandardError, 1});
    }
    const std::unique_ptr<platform::ForkedJob>& job = started.at(shown);
    if (!job->finished()) {
      std::vector<platform::ForkedJob*> waiting;
      std::size_t finished = 0;
      for (const auto& [index, each] : started) {
        waiting.push_back(each.get());
        finished += each->finished() ? 1 : 0;
      }
      progress.waiting(shown, finished);
      platform::waitForAnyJob(waiting);
      continue;
    }
    const Outcome<CheckOutcome> checked = commitJob(*job, scratchOf(shown), shown, checks.size());
    started.erase(shown);
    platform::removeTree(scratchOf(shown));
    ++shown;
    if (!checked) {
      return tl::unexpected(checked.error());
    }
    tally.add(*checked);
  }
  return tally;
}

}  // namespace

void removeStaleScratch(const std::string& workspace) {
  for (const std::string& name : platform::listDirectory(workspace).value_or(std::vector<std::string>{})) {
    const std::string path = workspace + "/" + name;
    if (!name.starts_with(kScratchPrefix) || !platform::isRealDirectory(path)) {
      continue;
    }
    // The checks of a killed run end soon after it (they get SIGTERM), but
    // may still be writing: wait until the last one has let the root go.
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    while (fd && ::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    platform::removeTree(path);
  }
}

Outcome<CheckTally> runPackageChecks(const std::vector<PackageCheck>& checks, long long jobs) {
  if (jobs > 1 && checks.size() > 1) {
    return runForked(checks, static_cast<std::size_t>(jobs));
  }
  CheckTally tally;
  for (const PackageCheck& check : checks) {
    const Outcome<CheckOutcome> checked = check.run();
    if (!checked) {
      return tl::unexpected(checked.error());
    }
    tally.add(*checked);
  }
  return tally;
}
