#include "platform/full_disk.h"

#include <locale.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/text.h"

namespace platform {
namespace {

// apt checks the free space of the directory it fetches into before it starts.
constexpr std::string_view kAptShortOfSpace = "You don't have enough free space in";

// The words the tools print: ours in the C locale, and theirs, which run in
// the user's locale (whose translation the C library may hold).
const std::vector<std::string>& fullDiskWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> found{noSpaceText(), std::string(kAptShortOfSpace)};
    if (const locale_t user = ::newlocale(LC_MESSAGES_MASK, "", locale_t{}); user != locale_t{}) {
      const std::string translated = ::strerror_l(ENOSPC, user);
      if (translated != found.front()) {
        found.push_back(translated);
      }
      ::freelocale(user);
    }
    return found;
  }();
  return words;
}

}  // namespace

std::string noSpaceText() {
  static const std::string text = [] {
    const locale_t english = ::newlocale(LC_MESSAGES_MASK, "C", locale_t{});
    std::string words = english != locale_t{} ? ::strerror_l(ENOSPC, english) : std::strerror(ENOSPC);
    if (english != locale_t{}) {
      ::freelocale(english);
    }
    return words;
  }();
  return text;
}

std::string fullDiskReason(std::string_view diagnostics, const std::string& directory) {
  for (const std::string& line : splitLines(diagnostics, LastPiece::DropIfEmpty)) {
    for (const std::string& words : fullDiskWords()) {
      if (line.find(words) != std::string::npos) {
        return line;
      }
    }
  }
  // Not every tool says so: apt's copy of a local archive stops short
  // without a word, and the unpack of the cut file fails on its content.
  struct statvfs status {};
  if (::statvfs(directory.empty() ? "." : directory.c_str(), &status) != 0) {
    return "";
  }
  // Blocks reserved for the superuser are ours when we are root.
  const fsblkcnt_t blocks = ::geteuid() == 0 ? status.f_bfree : status.f_bavail;
  const bool noInode = status.f_files > 0 && status.f_favail == 0;
  // A file system that counts no blocks at all (some virtual ones) tells nothing.
  const bool noBlock = status.f_blocks > 0 && blocks == 0;
  return noBlock || noInode ? noSpaceText() : "";
}

}  // namespace platform
