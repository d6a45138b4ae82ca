/*
 * Builds deb package URLs, percent-encoding each part so that only ASCII letters, digits and . - _
 * ~ stay as they are.
 */
#include "pkgledger/package_url.h"

namespace {

std::string percentEncoded(std::string_view text, bool keepColon) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_' || c == '~' || (keepColon && c == ':');
    if (safe) {
      encoded += c;
    } else {
      // The unsigned cast keeps bytes above 127 from indexing kHex with a negative value; byte
      // 0xC3 becomes %C3.
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

}  // namespace

std::string debianPackageUrl(std::string_view vendor, std::string_view name, std::string_view version,
                             std::string_view architecture) {
  std::string url = "pkg:deb/" + percentEncoded(vendor, false) + "/" + percentEncoded(name, false);
  if (!version.empty()) {
    // Only the version keeps ':', so "1:2.3-1" stays as it is, while a colon in any other part
    // becomes %3A.
    url += "@" + percentEncoded(version, true);
  }
  if (!architecture.empty()) {
    url += "?arch=" + percentEncoded(architecture, false);
  }
  return url;
}
