/*
 * Gathers one source record per list line, either in turn or on up to jobs threads. Workers take
 * line indexes from a shared atomic counter. Each worker captures the logger lines that its
 * getSourceInfo call makes and stores them, with the record, in that line's Finished slot under
 * the mutex. The calling thread waits on the condition variable for slot 0, then slot 1, and so
 * on. It writes each slot's lines to standard error and appends its record, so the output keeps
 * list order.
 */
#include "pkgledger/record_jobs.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pkgledger/data_split.h"
#include "pkgledger/source_record.h"
#include "platform/file_util.h"
#include "platform/logger.h"

namespace {

// What one job hands back: the record and the logger lines it made meanwhile.
struct Finished {
  sourceInfo record;
  std::string logLines;
  // Set only once the slot is filled; the waiting loop's predicate reads it under the mutex.
  bool done = false;
};

}  // namespace

std::vector<sourceInfo> gatherRecords(const std::vector<std::string>& lines, int jobs,
                                      const platform::ProgressLines& progress) {
  const std::size_t total = lines.size();
  std::vector<sourceInfo> records;
  records.reserve(total);
  // A single job or at most one line needs no threads and no log capture.
  if (jobs <= 1 || total <= 1) {
    for (std::size_t i = 0; i < total; ++i) {
      progress.step(i + 1, total, firstWord(lines[i]));
      records.push_back(getSourceInfo(lines[i]));
    }
    return records;
  }

  std::vector<Finished> finished(total);
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each next++ hands an index to exactly one worker, and a worker stops once the index it draws
    // reaches total.
    for (std::size_t i = next++; i < total; i = next++) {
      progress.step(i + 1, total, firstWord(lines[i]));
      platform::LogCapture capture;
      sourceInfo record = getSourceInfo(lines[i]);
      std::string logLines = capture.take();
      {
        const std::lock_guard lock(mutex);
        finished[i] = Finished{std::move(record), std::move(logLines), true};
      }
      changed.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  // No more threads than lines are started; jthread joins them when workers is destroyed at
  // return.
  for (int j = 0; j < jobs && static_cast<std::size_t>(j) < total; ++j) {
    workers.emplace_back(work);
  }
  // The lines go out as soon as every line before them is done, as one run after another would write them.
  for (std::size_t i = 0; i < total; ++i) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return finished[i].done; });
    // The slot is moved out and the lock released before the write, so the write does not hold up
    // workers storing later slots.
    Finished entry = std::move(finished[i]);
    lock.unlock();
    platform::writeToDescriptor(STDERR_FILENO, entry.logLines);
    records.push_back(std::move(entry.record));
  }
  return records;
}
