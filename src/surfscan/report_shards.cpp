/*
 * Merges shard report trees into destination/report while holding the destination's run lock.
 * Every shard is checked for a report directory before destination is made or changed. The trees
 * are appended in the order given into a temporary directory beside the target, and only a
 * complete merge is renamed to destination/report.
 */
#include "surfscan/report_shards.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_util.h"
#include "platform/interrupt_cleanup.h"
#include "platform/run_lock.h"
#include "platform/temporary_directory.h"
#include "surfscan/parallel_checks.h"
#include "surfscan/report_merge.h"

namespace {

// Every refusal or failure here is printed on standard error with the "merge-reports: " prefix and
// ends the run with status 1.
tl::unexpected<RunStop> mergeError(const std::string& message) {
  return tl::unexpected<RunStop>(RunStop{"merge-reports: " + message, StopChannel::StandardError, 1});
}

}  // namespace

Outcome<void> mergeShardReports(const std::string& destination, const std::vector<std::string>& shards) {
  if (shards.empty()) {
    return mergeError("no shard directories given");
  }
  for (const std::string& shard : shards) {
    if (!platform::isRealDirectory(shard + "/report")) {
      return mergeError("shard " + shard + " holds no report directory (" + shard + "/report)");
    }
  }
  if (const platform::Result<void> made = platform::makeDirectories(destination); !made) {
    return mergeError(made.error().message);
  }
  // The destination is a workspace like any other: one run at a time.
  auto lock = platform::RunLock::acquire(destination + "/.surfscan.lock");
  if (!lock) {
    return mergeError(lock.error().message);
  }
  removeStaleScratch(destination);
  const std::string report = destination + "/report";
  struct stat status {};
  // lstat refuses any entry at that path, a dangling link included.
  if (::lstat(report.c_str(), &status) == 0) {
    return mergeError(report + " exists; merge into a destination that holds no reports");
  }
  platform::Result<platform::TemporaryDirectory> merging =
      platform::TemporaryDirectory::create(destination + "/.report.merge-XXXXXX");
  if (!merging) {
    return mergeError(merging.error().message);
  }
  const platform::InterruptRemoval removal(merging->path());
  for (const std::string& shard : shards) {
    const std::string shardReport = shard + "/report";
    // The shard's own report path is passed as the shown name, so an error names the file inside
    // the shard that failed.
    if (const platform::Result<void> merged = mergeReportTree(shardReport, merging->path(), shardReport); !merged) {
      return mergeError(merged.error().message);
    }
  }
  // mkdtemp made the directory private; the report tree keeps the shards' mode.
  struct stat shardStatus {};
  // The mode is copied from the first shard. The || chain stops at the first failing call, so
  // errno belongs to that call.
  if (::stat((shards.front() + "/report").c_str(), &shardStatus) != 0 ||
      ::chmod(merging->path().c_str(), shardStatus.st_mode & 07777) != 0 ||
      std::rename(merging->path().c_str(), report.c_str()) != 0) {
    return mergeError(report + ": " + std::strerror(errno));
  }
  // Reached only after the rename has succeeded.
  merging->release();
  return {};
}
