#include "platform/xlsx/cell_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/text.h"
#include "platform/utf8.h"

namespace platform::xlsx {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at pos; returns kInvalid (advancing one byte) for a
// malformed, overlong or surrogate sequence.
char32_t nextCodePoint(const std::string& text, size_t& pos) {
  char32_t cp = 0;
  size_t length = decodeUtf8(text, pos, cp);
  if (length == 0) {
    ++pos;
    return kInvalid;
  }
  pos += length;
  return cp;
}

bool xmlForbids(char32_t cp) {
  return (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE || cp == 0xFFFF;
}

// Reads the code unit of an escape _xHHHH_ starting at pos, or -1 when there is none.
int escapeAt(const std::string& text, size_t pos) {
  if (pos + 7 > text.size() || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_') {
    return -1;
  }
  int value = 0;
  for (size_t i = pos + 2; i < pos + 6; ++i) {
    int digit = hexDigitValue(text[i]);
    if (digit < 0) {
      return -1;
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::string encodeCellText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    if (escapeAt(text, pos) >= 0) {
      out += "_x005F_";  // the underscore of a literal escape, then the rest as it stands
      ++pos;
      continue;
    }
    char32_t cp = nextCodePoint(text, pos);
    if (cp == kInvalid) {
      appendUtf8(out, 0xFFFD);
    } else if (xmlForbids(cp)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "_x%04X_", static_cast<unsigned>(cp));
      out += buffer;
    } else {
      appendUtf8(out, cp);
    }
  }
  return out;
}

std::string decodeCellText(const std::string& text) {
  if (text.find("_x") == std::string::npos) {
    return text;
  }
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    int value = escapeAt(text, pos);
    if (value < 0) {
      out += text[pos++];
      continue;
    }
    appendUtf8(out,
               (value >= 0xD800 && value <= 0xDFFF) ? static_cast<char32_t>(0xFFFD) : static_cast<char32_t>(value));
    pos += 7;
  }
  return out;
}

bool isXmlSafeUtf8(const std::string& text) {
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = nextCodePoint(text, pos);
    if (cp == kInvalid || xmlForbids(cp)) {
      return false;
    }
  }
  return true;
}

size_t utf16Length(const std::string& text) {
  size_t units = 0;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = nextCodePoint(text, pos);
    units += (cp != kInvalid && cp >= 0x10000) ? 2 : 1;  // beyond the basic plane: a surrogate pair
  }
  return units;
}

}  // namespace platform::xlsx
