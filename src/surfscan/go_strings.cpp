#include "surfscan/go_strings.h"

#include <cstdio>

namespace {

// Decodes one UTF-8 sequence at text[at]; returns its length, or 0 when the
// bytes there are not valid UTF-8 (overlong forms and surrogates included).
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      return 0;
    }
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  codePoint = value;
  return length;
}

// A small approximation of "printable": controls, separators other than the
// blank and format characters are escaped.
bool isPrintable(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0) || c == 0xAD) {
    return false;
  }
  if (isUnicodeSpace(c) && c != ' ') {
    return false;
  }
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
      (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFE || c == 0xFFFF) {
    return false;
  }
  return true;
}

}  // namespace

bool isUnicodeSpace(char32_t c) {
  switch (c) {
  case '\t':
  case '\n':
  case '\v':
  case '\f':
  case '\r':
  case ' ':
  case 0x85:
  case 0xA0:
  case 0x1680:
  case 0x2028:
  case 0x2029:
  case 0x202F:
  case 0x205F:
  case 0x3000:
    return true;
  default:
    return c >= 0x2000 && c <= 0x200A;
  }
}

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

std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    std::size_t length = decodeUtf8(text, at, c);
    const bool space = length != 0 && isUnicodeSpace(c);
    if (length == 0) {
      length = 1;  // an invalid byte is part of a word
    }
    if (space) {
      if (inWord) {
        words.push_back(word);
        word.clear();
        inWord = false;
      }
    } else {
      word.append(text.substr(at, length));
      inWord = true;
    }
    at += length;
  }
  if (inWord) {
    words.push_back(word);
  }
  return words;
}

std::string formatList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      out += ' ';
    }
    out += items[i];
  }
  out += ']';
  return out;
}

std::string quoteString(std::string_view text) {
  std::string out = "\"";
  char escape[16];
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    const std::size_t length = decodeUtf8(text, at, c);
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

std::string formatQuotedList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      out += ' ';
    }
    out += quoteString(items[i]);
  }
  out += ']';
  return out;
}
