/*
 * Keeps file reads inside a directory tree and limits them to regular files of bounded size.
 * resolveInTree walks the relative path one component at a time from a deque of pending
 * components, lstat-ing each prefix and splicing each link target back in front of the remaining
 * components, so no target is ever handed to the kernel to follow. readRegularFile and
 * readRegularFileStart share openRegularFile, which opens without blocking and rejects anything
 * but a regular file; readRegularFileInTree chains the resolution and the bounded read.
 */
#include "platform/contained_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/unique_fd.h"

namespace platform {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int maxLinkDepth = 40;

// Empty parts from repeated, leading or trailing slashes are dropped, so "/a//b/" gives a and b.
// With atFront the parts go ahead of what is pending, in their own order, so a link target is
// walked before the rest of the original path.
void appendComponents(std::deque<std::string>& pending, const std::string& path, bool atFront) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) {
      slash = path.size();
    }
    if (slash > start) {
      parts.push_back(path.substr(start, slash - start));
    }
    start = slash + 1;
  }
  if (atFront) {
    pending.insert(pending.begin(), parts.begin(), parts.end());
  } else {
    pending.insert(pending.end(), parts.begin(), parts.end());
  }
}

std::string joined(const std::string& root, const std::vector<std::string>& components) {
  std::string path = root;
  for (const std::string& component : components) {
    path += "/" + component;
  }
  return path;
}

std::string readLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
  return target;
}

// Opens path for reading when it is a regular file, filling status.
Result<UniqueFd> openRegularFile(const std::string& path, struct stat& status) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    return fail("open " + path + ": " + std::strerror(errno));
  }
  if (::fstat(fd.get(), &status) != 0) {
    return fail("stat " + path + ": " + std::strerror(errno));
  }
  // The type is taken from the open descriptor, so it is the type of the file that will actually
  // be read, not of whatever the path named before the open.
  if (!S_ISREG(status.st_mode)) {
    return refuse(path + ": not a regular file");
  }
  return fd;
}

}  // namespace

// resolved holds only components already checked by lstat, so it never contains a link, and
// joining it to root names a real path below root.
Result<std::string> resolveInTree(const std::string& root, const std::string& relativePath) {
  std::deque<std::string> pending;
  appendComponents(pending, relativePath, false);
  std::vector<std::string> resolved;
  int linksFollowed = 0;
  while (!pending.empty()) {
    const std::string component = pending.front();
    pending.pop_front();
    if (component == ".") {
      continue;
    }
    // A ".." removes the last resolved component, which is already link-free, so it moves to the
    // real parent; with nothing resolved it would climb above root, so it fails.
    if (component == "..") {
      if (resolved.empty()) {
        return fail(relativePath + ": leads outside " + root);
      }
      resolved.pop_back();
      continue;
    }
    resolved.push_back(component);
    const std::string hostPath = joined(root, resolved);
    struct stat status {};
    // lstat rather than stat, so a link is seen here and its target is resolved against root
    // instead of being followed by the kernel on the host.
    if (::lstat(hostPath.c_str(), &status) != 0) {
      return fail(relativePath + ": " + std::strerror(errno) + " inside " + root);
    }
    if (S_ISLNK(status.st_mode)) {
      // The count covers the whole walk, not a single chain, so 41 links met anywhere along the
      // path fail even when none of them loops.
      if (++linksFollowed > maxLinkDepth) {
        return fail(relativePath + ": too many levels of symbolic links inside " + root);
      }
      const std::string target = readLink(hostPath);
      // The link's own name is dropped before its target is spliced in, so a relative target
      // counts from the link's directory; for example a/l -> ../b pends "..", "b" after "a", which
      // leaves "b". An absolute target also clears everything and starts again from root.
      resolved.pop_back();
      if (!target.empty() && target.front() == '/') {
        resolved.clear();
      }
      appendComponents(pending, target, true);
    } else if (!pending.empty() && !S_ISDIR(status.st_mode)) {
      return fail(relativePath + ": not a directory inside " + root);
    }
  }
  return joined(root, resolved);
}

Result<std::string> readRegularFile(const std::string& path, std::size_t limit) {
  struct stat status {};
  Result<UniqueFd> opened = openRegularFile(path, status);
  if (!opened) {
    return tl::unexpected(opened.error());
  }
  const UniqueFd fd = std::move(*opened);
  const auto tooLarge = [&] { return refuse(path + ": larger than " + std::to_string(limit) + " bytes"); };
  // A file that is already too large is refused before any read; the check inside the loop catches
  // growth that happens after the stat.
  if (static_cast<unsigned long long>(status.st_size) > limit) {
    return tooLarge();
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail("read " + path + ": " + std::strerror(errno));
    }
    // End of file returns what was read so far, so a file that shrank after the stat just yields
    // less.
    if (got == 0) {
      return content;
    }
    // The file may grow while it is read.
    if (content.size() + static_cast<std::size_t>(got) > limit) {
      return tooLarge();
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

Result<std::string> readRegularFileStart(const std::string& path, std::size_t count) {
  struct stat status {};
  Result<UniqueFd> opened = openRegularFile(path, status);
  if (!opened) {
    return tl::unexpected(opened.error());
  }
  // The buffer is sized to count, short reads are retried until count bytes or end of file, and
  // the result is then shrunk to what was read; a count of 0 returns empty text without reading.
  std::string start(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = ::read(opened->get(), start.data() + filled, count - filled);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail("read " + path + ": " + std::strerror(errno));
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  start.resize(filled);
  return start;
}

// Errors from either the resolution or the read are passed on unchanged.
Result<std::string> readRegularFileInTree(const std::string& root, const std::string& relativePath, std::size_t limit) {
  auto resolved = resolveInTree(root, relativePath);
  if (!resolved) {
    return tl::unexpected(resolved.error());
  }
  return readRegularFile(*resolved, limit);
}

}  // namespace platform
