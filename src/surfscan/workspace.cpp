/*
 * Holds one fixed table of workspace directories, creates all of them before a run, and appends
 * text to report files. workSpace builds the table once, on its first call; workSpaceDir looks
 * keys up with std::map::at, which throws std::out_of_range for an unknown key.
 */
#include "surfscan/workspace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_util.h"
#include "platform/unique_fd.h"
#include "surfscan/console_log.h"

const WorkSpace& workSpace() {
  static const WorkSpace space = {
      {"sources", "sources"}, {"sourceOld", "sources/old"}, {"sourceNew", "sources/new"},
      {"report", "report"},   {"reportApi", "report/api"},  {"reportAbi", "report/abi"},
  };
  return space;
}

const std::string& workSpaceDir(const std::string& key) { return workSpace().at(key); }

Outcome<void> initWorkSpace(const WorkSpace& space) {
  for (const auto& [key, directory] : space) {
    if (!platform::makeDirectories(directory)) {
      // The parts are joined without spaces, so the key "report" gives "mkdirreportfail". The
      // first failure returns at once, and later keys are not tried.
      return fatalError("mkdir" + key + "fail");
    }
  }
  return {};
}

void writeString(const std::string& path, const std::string& text) {
  const std::string writeWarning = "Write " + text + " to " + path + " Fail.";
  // O_APPEND keeps earlier report lines, and O_CLOEXEC keeps the descriptor out of child
  // processes.
  platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0777));
  if (!fd) {
    Log("open " + path + ": " + systemReason(errno), kLogWarning);
    Log(writeWarning, kLogWarning);
    return;
  }
  const bool written = platform::writeToDescriptor(fd.get(), text);
  // close() reports a write that the file system deferred (NFS, a full quota).
  const bool closed = ::close(fd.release()) == 0;
  if (!written || !closed) {
    Log(writeWarning, kLogWarning);
  }
}
