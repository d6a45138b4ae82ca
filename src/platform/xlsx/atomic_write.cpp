/*
 * Saves a file by writing it to a hidden temporary file in the same directory, flushing it to disk
 * and renaming it over the target, so readers see either the old content or the whole new content.
 * The permission bits come from the existing file, or from the requested mode less the umask.
 * SIGXFSZ is ignored while writing, so a size limit turns into an error. A failure after the
 * temporary file is made unlinks it.
 */
#include "platform/xlsx/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace platform::xlsx {
namespace {

mode_t currentUmask() {
  // The umask can only be read by setting it, so it is set to 0 and the second call restores the
  // value.
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Ignores SIGXFSZ while alive: past a file-size limit (ulimit -f) the write
// must fail with EFBIG and be reported, not end the process mid-save.
class FileSizeSignalGuard {
public:
  FileSizeSignalGuard() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    m_active = ::sigaction(SIGXFSZ, &ignore, &m_old) == 0;
  }
  ~FileSizeSignalGuard() {
    if (m_active) ::sigaction(SIGXFSZ, &m_old, nullptr);
  }
  FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
  FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;

private:
  struct sigaction m_old {};
  bool m_active = false;
};

}  // namespace

Result<void> writeFileReplacing(const std::string& path, const std::string& content, mode_t newFileMode) {
  auto error = [&](const std::string& reason) { return fail("save " + path + ": " + reason); };
  if (path.empty()) return error("empty file name");
  struct stat existing {};
  bool replacing = ::stat(path.c_str(), &existing) == 0;
  if (replacing && S_ISDIR(existing.st_mode)) return error("is a directory");
  mode_t mode = replacing ? (existing.st_mode & 07777) : (newFileMode & ~currentUmask());

  auto slash = path.rfind('/');
  // "a" gives directory "." and base "a", "/a" gives "/" and "a", and "d/a" gives "d" and "a". The
  // temporary file "d/.a.XXXXXX" therefore sits in the target's own directory, where rename can
  // replace the target.
  std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = directory + "/." + base + ".XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return error(std::strerror(errno));
  std::string temporaryPath = temporary.data();

  int failure = 0;
  const FileSizeSignalGuard fileSizeGuard;
  // Short writes repeat until every byte is written; an EINTR retries without advancing.
  for (size_t written = 0; written < content.size() && failure == 0;) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      failure = errno;
    else
      written += size_t(n);
  }
  if (failure == 0 && ::fchmod(fd, mode) != 0) failure = errno;
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  // close runs even after an earlier failure, so the descriptor is not leaked; its error is kept
  // only when nothing failed before.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporaryPath.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporaryPath.c_str());
    return error(std::strerror(failure));
  }
  return {};
}

}  // namespace platform::xlsx
