#include "platform/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/interrupt_cleanup.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

std::string reason(int error) { return std::strerror(error); }

tl::unexpected<Error> failWith(const char* operation, const std::string& path, int error) {
  return fail(std::string(operation) + " " + path + ": " + reason(error));
}

// Ignores SIGXFSZ while alive: past a file-size limit the write must fail with
// EFBIG and be reported, not end the process.
class FileSizeSignalGuard {
public:
  FileSizeSignalGuard() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    m_active = ::sigaction(SIGXFSZ, &ignore, &m_old) == 0;
  }
  ~FileSizeSignalGuard() {
    if (m_active) {
      ::sigaction(SIGXFSZ, &m_old, nullptr);
    }
  }
  FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
  FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;

private:
  struct sigaction m_old {};
  bool m_active = false;
};

mode_t currentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Gives the permission bits the committed file must carry: those of the file
// it replaces, or the requested mode less the umask for a new one.
mode_t targetMode(const std::string& path, mode_t mode) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  return mode & ~currentUmask() & 07777;
}

Result<void> writeAll(int fd, const std::string& content, const std::string& path) {
  FileSizeSignalGuard guard;
  if (!writeToDescriptor(fd, content)) {
    return failWith("write", path, errno);
  }
  return {};
}

// Syncs, sets the mode of and closes fd, then renames temporaryPath over path.
// The caller removes the temporary file when this fails.
Result<void> commitDescriptor(UniqueFd fd, const std::string& temporaryPath, const std::string& path, mode_t mode) {
  if (::fsync(fd.get()) != 0) {
    return failWith("write", path, errno);
  }
  if (::fchmod(fd.get(), targetMode(path, mode)) != 0) {
    return failWith("chmod", path, errno);
  }
  // close() can report a deferred write error (NFS, quota): it counts.
  if (::close(fd.release()) != 0) {
    return failWith("write", path, errno);
  }
  if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    return failWith("rename", path, errno);
  }
  return {};
}

// Closes a directory stream on every way out.
struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);
  return 0;
}

}  // namespace

bool writeToDescriptor(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

Result<std::string> readWholeFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    return failWith("open", path, errno);
  }
  std::string content;
  struct stat status {};
  if (::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    content.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return failWith("read", path, errno);
    }
    if (got == 0) {
      break;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

std::string absolutePath(const std::string& path) {
  if (path.starts_with('/')) {
    return path;
  }
  char directory[PATH_MAX];
  return ::getcwd(directory, sizeof directory) != nullptr ? std::string(directory) + "/" + path : path;
}

Result<std::string> followLinks(const std::string& path) {
  std::string current = path;
  // As many links as the kernel follows in one lookup before it gives up.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return current;
    }
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) {
      return failWith("readlink", current, errno);
    }
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = current.rfind('/');
    // A relative target counts from the directory that holds the link.
    current = target.starts_with('/') || slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
  }
  return failWith("open", path, ELOOP);
}

Result<void> writeFileAtomically(const std::string& path, const std::string& content, mode_t mode) {
  const Result<std::string> target = followLinks(path);
  if (!target) {
    return tl::unexpected(target.error());
  }
  std::string directory = ".";
  std::string base = *target;
  if (auto slash = target->rfind('/'); slash != std::string::npos) {
    directory = slash == 0 ? "/" : target->substr(0, slash);
    base = target->substr(slash + 1);
  }
  // A hidden name beside the target: rename() is atomic only within one file system.
  std::string pattern = (directory == "/" ? "" : directory) + "/." + base + ".tmpXXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  UniqueFd fd;
  std::optional<InterruptRemoval> removal;
  {
    // Made and registered as one step, so no interruption finds it unregistered.
    const StartGuard starting;
    if (!starting.allowed()) {
      return fail("open " + *target + ": interrupted");
    }
    fd.reset(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd) {
      removal.emplace(temporary.data());
    }
  }
  if (!fd) {
    return failWith("open", *target, errno);
  }
  std::string temporaryPath(temporary.data());
  Result<void> written = writeAll(fd.get(), content, *target);
  if (written) {
    written = commitDescriptor(std::move(fd), temporaryPath, *target, mode);
  }
  if (!written) {
    ::unlink(temporaryPath.c_str());
  }
  return written;
}

Result<void> commitTemporaryFile(const std::string& temporaryPath, const std::string& path, mode_t mode) {
  UniqueFd fd(::open(temporaryPath.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd) {
    int error = errno;
    ::unlink(temporaryPath.c_str());
    return failWith("open", path, error);
  }
  Result<void> committed = commitDescriptor(std::move(fd), temporaryPath, path, mode);
  if (!committed) {
    ::unlink(temporaryPath.c_str());
  }
  return committed;
}

Result<std::vector<std::string>> listDirectory(const std::string& path) {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(path.c_str()));
  if (!directory) {
    return failWith("open", path, errno);
  }
  std::vector<std::string> names;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) {
      if (errno != 0) {
        return failWith("read", path, errno);
      }
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool isRealDirectory(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

Result<void> makeDirectories(const std::string& path) {
  // From the first component after a leading slash: "/" itself always exists.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      return failWith("mkdir", prefix, errno);
    }
    if (slash == std::string::npos) {
      break;
    }
  }
  // EEXIST also comes for a file of that name, which does not do.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return failWith("mkdir", path, errno);
  }
  if (!S_ISDIR(status.st_mode)) {
    return failWith("mkdir", path, EEXIST);
  }
  return {};
}

void removeTree(const std::string& path) {
  // Children first (FTW_DEPTH), without following symbolic links (FTW_PHYS).
  ::nftw(path.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
}

}  // namespace platform
