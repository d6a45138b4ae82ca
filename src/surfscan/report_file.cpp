/*
 * Appends text to report files, logging any failure as warnings instead of returning it, and tests
 * whether a path's status can be read.
 */
#include "surfscan/report_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_util.h"
#include "platform/unique_fd.h"
#include "surfscan/console_log.h"

void writeString(const std::string& path, const std::string& text) {
  const std::string writeWarning = "Write " + text + " to " + path + " Fail.";
  // O_APPEND puts each write at the end, so earlier report lines are kept; umask trims the 0777
  // mode on creation.
  platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0777));
  if (!fd) {
    Log("open " + path + ": no such file or directory", kLogWarning);
    Log(writeWarning, kLogWarning);
    return;
  }
  if (!platform::writeToDescriptor(fd.get(), text)) {
    Log(writeWarning, kLogWarning);
  }
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}
