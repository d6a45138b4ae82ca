#include "platform/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/unique_fd.h"

namespace platform {

Result<std::size_t> forEachLine(const std::string& path, const std::function<void(std::string_view)>& onLine,
                                std::size_t chunkBytes) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    return fail("open " + path + ": " + std::strerror(errno));
  }
  std::vector<char> chunk(chunkBytes == 0 ? 1 : chunkBytes);
  // The start of a line that the previous chunk did not finish.
  std::string pending;
  std::size_t lines = 0;
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;  // end of file, or a read error: keep what was read
    }
    std::string_view rest(chunk.data(), static_cast<std::size_t>(got));
    for (std::size_t feed = rest.find('\n'); feed != std::string_view::npos; feed = rest.find('\n')) {
      if (pending.empty()) {
        onLine(rest.substr(0, feed));
      } else {
        pending.append(rest.substr(0, feed));
        onLine(pending);
        pending.clear();
      }
      ++lines;
      rest.remove_prefix(feed + 1);
    }
    pending.append(rest);
  }
  return lines;
}

}  // namespace platform
