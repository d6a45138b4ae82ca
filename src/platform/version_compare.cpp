#include "platform/version_compare.h"

#include <apt-pkg/debversion.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// libapt-pkg reads an epoch only from digits, while dpkg takes it with strtol
// (a sign, leading white space): hand libapt-pkg one canonical spelling.
std::string canonicalText(const DpkgVersion& version) {
  auto text = std::to_string(version.epoch) + ":" + version.upstream;
  if (!version.revision.empty()) {
    text += "-" + version.revision;
  }
  return text;
}

}  // namespace

std::optional<DpkgVersion> parseDpkgVersion(std::string_view text) {
  DpkgVersion version;
  if (text.empty() || text == "<unknown>") {
    version.blank = true;
    return version;
  }
  std::size_t start = 0;
  while (start < text.size() && isBlank(text[start])) {
    ++start;
  }
  if (start == text.size()) {
    return std::nullopt;
  }
  std::size_t end = start;
  while (end < text.size() && !isBlank(text[end])) {
    ++end;
  }
  for (std::size_t i = end; i < text.size(); ++i) {
    if (!isBlank(text[i])) {
      return std::nullopt;
    }
  }
  std::string body(text.substr(start, end - start));
  auto colon = body.find(':');
  if (colon != std::string::npos) {
    errno = 0;
    char* epochEnd = nullptr;
    long epoch = std::strtol(body.c_str(), &epochEnd, 10);
    if (epochEnd == body.c_str()) {
      return std::nullopt;
    }
    if (epochEnd != body.c_str() + colon) {
      return std::nullopt;
    }
    if (epoch < 0 || epoch > INT_MAX || errno == ERANGE) {
      return std::nullopt;
    }
    if (colon + 1 == body.size()) {
      return std::nullopt;
    }
    version.epoch = epoch;
    body = body.substr(colon + 1);
  }
  auto hyphen = body.rfind('-');
  if (hyphen != std::string::npos) {
    version.revision = body.substr(hyphen + 1);
    if (version.revision.empty()) {
      return std::nullopt;
    }
    body.resize(hyphen);
  }
  if (body.empty()) {
    return std::nullopt;
  }
  // dpkg only warns about a first character that is not a digit or odd
  // characters, and still compares.
  version.upstream = std::move(body);
  return version;
}

bool ver_is_gt(const std::string& a, const std::string& b) {
  if (a == b) {
    return false;
  }
  // dpkg takes a first version that starts with a dash for an option and refuses the call.
  if (a.size() > 1 && a[0] == '-') {
    return false;
  }
  auto newer = parseDpkgVersion(a);
  auto older = parseDpkgVersion(b);
  if (!newer || !older) {
    return false;
  }
  // A blank version is lower than any other.
  if (newer->blank) {
    return false;
  }
  if (older->blank) {
    return true;
  }
  return debVS.CmpVersion(canonicalText(*newer), canonicalText(*older)) > 0;
}

int compareVersions(const std::string& a, const std::string& b) {
  if (ver_is_gt(a, b)) {
    return 1;
  }
  return ver_is_gt(b, a) ? -1 : 0;
}

}  // namespace platform
