/*
 * Trims white space from both ends of UTF-8 text by decoding one code point at a time, stopping at
 * the first non-space or undecodable sequence.
 */
#include "surfscan/go_strings.h"

#include "platform/utf8.h"

using platform::decodeUtf8;
using platform::isUnicodeSpace;

std::string trimSpace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    char32_t c = 0;
    const std::size_t length = decodeUtf8(text, start, c);
    if (length == 0 || !isUnicodeSpace(c)) {
      break;
    }
    start += length;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the start of the last sequence.
    std::size_t begin = end - 1;
    // Backs up over at most three continuation bytes, so a candidate sequence spans at most four
    // bytes; if the decoded length differs, a stray byte stops trimming.
    while (begin > start && end - begin < 4 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) {
      --begin;
    }
    char32_t c = 0;
    const std::size_t length = decodeUtf8(text, begin, c);
    if (length != end - begin || !isUnicodeSpace(c)) {
      break;
    }
    end = begin;
  }
  return std::string(text.substr(start, end - start));
}
