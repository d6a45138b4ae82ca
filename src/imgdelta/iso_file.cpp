#include "imgdelta/iso_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "imgdelta/settings.h"
#include "platform/text.h"

namespace {

platform::Result<std::string> extractIsoFile(const std::string& image, const std::string& path) {
  // isoinfo would wait for ever on a FIFO; a block device (a disc drive) holds an image too.
  struct stat status {};
  if (::stat(image.c_str(), &status) != 0) {
    return platform::fail(image + ": " + std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)) {
    return platform::refuse(image + ": not a regular file or block device");
  }
  auto request = childRequest({"isoinfo", "-R", "-x", path, "-i", image});
  request.output = platform::OutputMode::StdoutOnly;
  auto result = platform::runProcess(request);
  if (!result.started) {
    return platform::fail(image + ": isoinfo cannot be started (" + result.startError + ")");
  }
  // An absent file yields nothing with status 0; only an image isoinfo cannot
  // read fails, and its output is then a message or a cut-off file, not content.
  if (!result.succeeded()) {
    return platform::fail(image + ": not readable as an ISO 9660 image (isoinfo: " + result.failureText() + ")");
  }
  return std::move(result.output);
}

}  // namespace

bool pathExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

platform::Result<std::string> readIsoFile(const std::string& image, const std::vector<std::string>& candidates) {
  std::string buffer;
  for (const auto& candidate : candidates) {
    auto content = extractIsoFile(image, candidate);
    if (!content) {
      return content;
    }
    buffer += *content;
    if (!buffer.empty()) {
      return buffer;
    }
  }
  return buffer;
}

std::string archFromDiskInfo(const std::string& text) {
  // Line ends are not separators: a trailing one stays on the last word.
  auto words = platform::splitAt(text, ' ');
  // An empty text is one empty word, so it too has no architecture.
  if (words.size() < 2) {
    return "";
  }
  return words[words.size() - 2];
}

platform::Result<IsoImage> readIsoImage(const std::string& path) {
  auto info = extractIsoFile(path, "/.disk/info");
  if (!info) {
    return tl::unexpected(info.error());
  }
  return IsoImage{path, archFromDiskInfo(*info)};
}
