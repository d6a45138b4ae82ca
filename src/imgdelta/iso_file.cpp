#include "imgdelta/iso_file.h"

#include <sys/stat.h>

#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

std::string extractIsoFile(const std::string& image, const std::string& path) {
  platform::ProcessRequest request;
  request.argv = {"isoinfo", "-R", "-x", path, "-i", image};
  request.output = platform::OutputMode::StdoutOnly;
  // The status is ignored: an absent file or image just yields no content.
  return platform::runProcess(request).output;
}

}  // namespace

bool pathExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

std::string readIsoFile(const std::string& image, const std::vector<std::string>& candidates) {
  std::string buffer;
  for (const auto& candidate : candidates) {
    buffer += extractIsoFile(image, candidate);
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

IsoImage readIsoImage(const std::string& path) { return {path, archFromDiskInfo(extractIsoFile(path, "/.disk/info"))}; }
