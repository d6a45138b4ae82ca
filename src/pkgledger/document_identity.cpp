/*
 * Produces the documents' creation timestamps and their name-based UUIDs. utcTimestamp formats a
 * time_t in UTC. nameBasedUuid hashes the namespace bytes followed by the text with apt-pkg's
 * SHA-1 and turns hex digits of the digest back into bytes. It then sets the version and variant
 * bits and prints the bytes as lower-case hex groups separated by dashes.
 */
#include "pkgledger/document_identity.h"

#include <apt-pkg/hashes.h>

#include <array>

namespace {

// RFC 4122's namespace for names that are URLs.
constexpr std::array<unsigned char, 16> kUrlNamespace = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                                         0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

// Reads one hex digit of either case; for example, 'B' | 0x20 is 'b', which gives 11. There is no
// check for other characters, so the input must be a plain hex digest.
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

}  // namespace

std::string utcTimestamp(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string nameBasedUuid(std::string_view text) {
  Hashes sha1(Hashes::SHA1SUM);
  sha1.Add(kUrlNamespace.data(), kUrlNamespace.size());
  // Empty text adds nothing to the hash, so the UUID then depends on the namespace alone.
  if (!text.empty()) {
    sha1.Add(text.data(), text.size());
  }
  const std::string digest = sha1.GetHashString(Hashes::SHA1SUM).HashValue();

  // Only the first 16 of the digest's bytes, its first 32 hex digits, are used.
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(hexValue(digest[2 * i]) * 16 + hexValue(digest[2 * i + 1]));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x50);  // version 5
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789abcdef";
  std::string uuid;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      uuid += '-';
    }
    uuid += kHex[bytes[i] >> 4];
    uuid += kHex[bytes[i] & 0xF];
  }
  return uuid;
}
