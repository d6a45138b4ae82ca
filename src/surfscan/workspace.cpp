#include "surfscan/workspace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_util.h"
#include "platform/unique_fd.h"
#include "surfscan/console_log.h"

namespace {

bool makeDirectoryWithParents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) {
      break;
    }
  }
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

const WorkSpace& workSpace() {
  static const WorkSpace space = {
      {"sources", "sources"},   {"sourceOld", "sources/old"}, {"sourceNew", "sources/new"},
      {"report", "report"},     {"reportApi", "report/api"},  {"reportAbi", "report/abi"},
  };
  return space;
}

const std::string& workSpaceDir(const std::string& key) { return workSpace().at(key); }

Outcome<void> initWorkSpace(const WorkSpace& space) {
  for (const auto& [key, directory] : space) {
    if (!makeDirectoryWithParents(directory)) {
      return fatalError("mkdir" + key + "fail");
    }
  }
  return {};
}

void writeString(const std::string& path, const std::string& text) {
  const std::string writeWarning = "Write " + text + " to " + path + " Fail.";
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
