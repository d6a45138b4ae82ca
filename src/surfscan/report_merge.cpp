/*
 * Merges one report tree into another by walking it recursively: directories are made, or reused
 * when already real directories, and regular files are appended onto their counterparts.
 * systemError turns errno into a platform::Error that names the step and the shown path, and flags
 * ENOSPC as diskFull so a caller can tell a full disk apart. Each call stops at the first failing
 * entry, and whatever was appended before that stays.
 */
#include "surfscan/report_merge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_util.h"
#include "platform/unique_fd.h"

namespace {

platform::Error systemError(const std::string& what, const std::string& path) {
  // errno is copied before any string is built, since allocation can overwrite it.
  const int error = errno;
  platform::Error failed{what + " " + path + ": " + std::strerror(error)};
  failed.diskFull = error == ENOSPC;
  return failed;
}

// Appends the file from to the file into. Errors name the file as shown:
// "open"/"read" for the side merged from, "merge" for the side merged into.
platform::Result<void> appendFile(const std::string& from, const std::string& into, const std::string& shown,
                                  mode_t mode) {
  // O_NOFOLLOW makes open fail if a link has replaced the file since the lstat in mergeReportTree.
  platform::UniqueFd source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!source) {
    return tl::unexpected(systemError("open", shown));
  }
  // As the checks append to report files: never truncated, made when missing.
  platform::UniqueFd target(::open(into.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode));
  if (!target) {
    // Opening a directory for writing fails with EISDIR, so a directory in the target where the
    // source holds a file gets its own message.
    if (errno == EISDIR) {
      return platform::fail(shown + ": a file where the reports merged before hold a directory");
    }
    return tl::unexpected(systemError("merge", shown));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
    if (got == 0) {
      break;
    }
    if (got < 0) {
      // A read interrupted by a signal is retried rather than reported.
      if (errno == EINTR) {
        continue;
      }
      return tl::unexpected(systemError("read", shown));
    }
    if (!platform::writeToDescriptor(target.get(), std::string_view(buffer, static_cast<std::size_t>(got)))) {
      return tl::unexpected(systemError("merge", shown));
    }
  }
  // close() reports a write that the file system deferred.
  if (::close(target.release()) != 0) {
    return tl::unexpected(systemError("merge", shown));
  }
  return {};
}

}  // namespace

platform::Result<void> mergeReportTree(const std::string& from, const std::string& into, const std::string& shown) {
  struct stat fromStatus {};
  if (::lstat(from.c_str(), &fromStatus) != 0) {
    return tl::unexpected(systemError("stat", shown));
  }
  if (!S_ISDIR(fromStatus.st_mode)) {
    return platform::fail(shown + ": not a directory");
  }
  // The new directory takes from's permission bits, trimmed by umask. EEXIST is accepted only when
  // into is a real directory; any other existing entry is refused.
  if (::mkdir(into.c_str(), fromStatus.st_mode & 07777) != 0 && !(errno == EEXIST && platform::isRealDirectory(into))) {
    if (errno == EEXIST) {
      return platform::fail(shown + ": a directory where the reports merged before hold a file");
    }
    return tl::unexpected(systemError("merge", shown));
  }
  const platform::Result<std::vector<std::string>> names = platform::listDirectory(from);
  if (!names) {
    return tl::unexpected(names.error());
  }
  for (const std::string& name : *names) {
    const std::string source = from + "/" + name;
    const std::string target = into + "/" + name;
    const std::string shownEntry = shown + "/" + name;
    struct stat status {};
    // lstat does not follow links, so a symbolic link reaches the refusal branch below.
    if (::lstat(source.c_str(), &status) != 0) {
      return tl::unexpected(systemError("stat", shownEntry));
    }
    platform::Result<void> merged;
    if (S_ISDIR(status.st_mode)) {
      merged = mergeReportTree(source, target, shownEntry);
    } else if (S_ISREG(status.st_mode)) {
      merged = appendFile(source, target, shownEntry, status.st_mode & 07777);
    } else {
      merged = platform::fail(shownEntry + ": neither a regular file nor a directory");
    }
    // The first failure ends the walk, so entries after it are not merged.
    if (!merged) {
      return merged;
    }
  }
  return {};
}
