#include "surfscan/report_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unique_fd.h"
#include "surfscan/console_log.h"

namespace {

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

void writeString(const std::string& path, const std::string& text) {
  const std::string writeWarning = "Write " + text + " to " + path + " Fail.";
  platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0777));
  if (!fd) {
    Log("open " + path + ": no such file or directory", kLogWarning);
    Log(writeWarning, kLogWarning);
    return;
  }
  if (!writeAll(fd.get(), text)) {
    Log(writeWarning, kLogWarning);
  }
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}
