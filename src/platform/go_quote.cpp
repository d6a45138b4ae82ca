/*
 * Quotes a byte string in Go's %q style by walking it code point by code point with decodeUtf8.
 * Bytes that start no valid sequence become \xNN, quote, backslash and the named control
 * characters get their short escapes, and other code points that isPrintable rejects are escaped
 * by size. Printable code points are copied as their original bytes.
 */
#include "platform/go_quote.h"

#include <cstdio>

#include "platform/utf8.h"

namespace platform {
namespace {

// A small approximation of "printable": controls, separators other than the
// blank and format characters are escaped.
bool isPrintable(char32_t c) {
  // Rejects C0 controls, DEL, the C1 range through no-break space, and the soft hyphen.
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0) || c == 0xAD) {
    return false;
  }
  if (isUnicodeSpace(c) && c != ' ') {
    return false;
  }
  // Zero-width and direction marks, invisible operators, the byte order mark, interlinear
  // annotation marks, the private use area and U+FFFE/U+FFFF.
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
      (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFE || c == 0xFFFF) {
    return false;
  }
  return true;
}

}  // namespace

std::string goQuote(std::string_view text) {
  std::string out = "\"";
  char escape[16];
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    const std::size_t length = decodeUtf8(text, at, c);
    // A zero length means the byte at at is not valid UTF-8: only that one byte is escaped, and
    // decoding resumes at the next.
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
      out += escape;
      ++at;
      continue;
    }
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\a':
      out += "\\a";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\v':
      out += "\\v";
      break;
    default:
      if (isPrintable(c)) {
        out.append(text.substr(at, length));
      } else if (c < 0x80) {
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
        out += escape;
      } else if (c < 0x10000) {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
        out += escape;
      } else {
        std::snprintf(escape, sizeof escape, "\\U%08x", static_cast<unsigned>(c));
        out += escape;
      }
    }
    at += length;
  }
  out += '"';
  return out;
}

}  // namespace platform
