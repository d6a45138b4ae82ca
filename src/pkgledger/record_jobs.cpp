#include "pkgledger/record_jobs.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pkgledger/data_split.h"
#include "pkgledger/source_record.h"
#include "platform/file_util.h"
#include "platform/interrupt_cleanup.h"
#include "platform/logger.h"

namespace {

// What one job hands back: the record (or the error that stops the run) and
// the logger lines it made meanwhile.
struct Finished {
  platform::Result<sourceInfo> record = sourceInfo{};
  std::string logLines;
  bool done = false;
};

}  // namespace

platform::Result<std::vector<sourceInfo>> gatherRecords(const std::vector<std::string>& lines, int jobs,
                                                        const platform::ProgressLines& progress) {
  const std::size_t total = lines.size();
  std::vector<sourceInfo> records;
  records.reserve(total);
  if (jobs <= 1 || total <= 1) {
    for (std::size_t i = 0; i < total; ++i) {
      progress.step(i + 1, total, firstWord(lines[i]));
      platform::Result<sourceInfo> record = getSourceInfo(lines[i]);
      if (!record) {
        return tl::unexpected(record.error());
      }
      records.push_back(std::move(*record));
    }
    return records;
  }

  std::vector<Finished> finished(total);
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  // Set once a line has stopped the run: no worker takes another line.
  std::atomic<bool> stopping{false};
  auto work = [&] {
    for (std::size_t i = next++; i < total && !stopping; i = next++) {
      progress.step(i + 1, total, firstWord(lines[i]));
      platform::LogCapture capture;
      platform::Result<sourceInfo> record = getSourceInfo(lines[i]);
      stopping = stopping || !record;
      std::string logLines = capture.take();
      {
        const std::lock_guard lock(mutex);
        finished[i] = Finished{std::move(record), std::move(logLines), true};
      }
      changed.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  {
    // The workers inherit this mask: an interruption is taken by this thread
    // alone, which no worker can then hold up with a half-made start.
    const platform::DeferredInterruption workersTakeNoInterruption;
    for (int j = 0; j < jobs && static_cast<std::size_t>(j) < total; ++j) {
      workers.emplace_back(work);
    }
  }
  // The lines go out as soon as every line before them is done, as one run
  // after another would write them; nothing of the lines after a stop.
  for (std::size_t i = 0; i < total; ++i) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return finished[i].done; });
    Finished entry = std::move(finished[i]);
    lock.unlock();
    platform::writeToDescriptor(STDERR_FILENO, entry.logLines);
    if (!entry.record) {
      return tl::unexpected(entry.record.error());
    }
    records.push_back(std::move(*entry.record));
  }
  return records;
}
