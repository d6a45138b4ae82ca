#include "pkgledger/sbom_settings.h"

#include <charconv>
#include <cstdlib>

#include "platform/contained_file.h"
#include "platform/go_quote.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kOsReleaseLimit = 64 * 1024;
// 9999-12-31T23:59:59Z: the last second that the documents' date format holds.
constexpr long long kLastSecond = 253402300799LL;

// Strips one pair of matching outer quotes, single or double, then drops each backslash and keeps
// the character after it, so "a\"b" gives a"b; a lone backslash at the very end is kept.
std::string unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      ++i;  // a shell-style escape: the character stands for itself
    }
    text += value[i];
  }
  return text;
}

}  // namespace

// Each ID= line overwrites the one before, so the last one wins; VERSION_ID= lines do not match
// because the prefix is tested at the start of the line. ID="debian" gives debian.
std::optional<std::string> osReleaseId(std::string_view content) {
  std::optional<std::string> id;
  for (const std::string& line : platform::splitLines(content, platform::LastPiece::Keep)) {
    if (line.starts_with("ID=")) {
      id = unquoted(platform::trimBlanks(static_cast<std::string_view>(line).substr(3)));
    }
  }
  return id;
}

bool isVendorName(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) {
      return false;
    }
  }
  return true;
}

platform::Result<std::string> purlVendor(const char* override, const std::vector<std::string>& osReleasePaths) {
  if (override != nullptr && *override != '\0') {
    if (!isVendorName(override)) {
      return platform::fail(std::string(kVendorVariable) + " is not a vendor name: " + platform::goQuote(override) +
                            " (lower-case letters, digits, '.', '_' and '-')");
    }
    return std::string(override);
  }
  std::string reasons;
  for (const std::string& path : osReleasePaths) {
    const auto content = platform::readRegularFile(path, kOsReleaseLimit);
    if (!content) {
      reasons += "; " + content.error().message;
      continue;
    }
    const auto id = osReleaseId(*content);
    // A readable file without a usable ID ends the search with an error, and later paths are not
    // tried: an upper-case ID in /etc/os-release does not fall back to /usr/lib/os-release.
    if (!id || !isVendorName(*id)) {
      return platform::fail(path + " names no vendor in an ID line; set " + kVendorVariable);
    }
    return *id;
  }
  // Reached only when no path could be read; reasons then holds each file's read error, in path
  // order.
  return platform::fail("cannot tell the package URL vendor" + reasons + "; set " + kVendorVariable);
}

platform::Result<std::time_t> creationTime(const char* sourceDateEpoch, std::time_t now) {
  if (sourceDateEpoch == nullptr || *sourceDateEpoch == '\0') {
    return now;
  }
  const std::string_view text(sourceDateEpoch);
  long long seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // from_chars accepts a leading '-', so the front test rejects negatives, even "-0". The end test
  // rejects trailing text such as "12s", and a value too large for long long sets error.
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' || seconds > kLastSecond) {
    return platform::fail("SOURCE_DATE_EPOCH is not a number of seconds since 1970: " +
                          platform::goQuote(sourceDateEpoch));
  }
  return static_cast<std::time_t>(seconds);
}

platform::Result<SbomSettings> loadSbomSettings() {
  auto vendor = purlVendor(std::getenv(kVendorVariable), {"/etc/os-release", "/usr/lib/os-release"});
  if (!vendor) {
    return tl::unexpected(vendor.error());
  }
  const auto created = creationTime(std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
  if (!created) {
    return tl::unexpected(created.error());
  }
  auto licenses = loadSpdxLicenseList();
  if (!licenses) {
    return tl::unexpected(licenses.error());
  }
  return SbomSettings{std::move(*licenses), std::move(*vendor), *created};
}
