/*
 * Turns text into compact JSON: appendJsonString escapes one string literal byte by byte,
 * appendJsonStringArray joins such literals, and JsonWriter streams a whole value into one buffer.
 * JsonWriter keeps one flag per open container, telling whether a comma is due before the next
 * item, plus a flag set by key() so that the member's value gets no comma. Callers pair each begin
 * with its end and follow each key() with one value.
 */
#include "platform/json_encoder.h"

#include "platform/utf8.h"

namespace platform {

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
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
      // Escaped so the text is safe inside HTML, as the document's readers expect.
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hexDigits[c >> 4]);
          out.push_back(hexDigits[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
      }
      ++i;
      continue;
    }
    // Bytes from 0x80 up are taken as a whole UTF-8 sequence; a length of 0 is treated as a byte
    // that starts no valid sequence.
    std::size_t length = utf8SequenceLength(text, i);
    if (length == 0) {
      // Each stray byte on its own, so one bad byte never swallows a good character.
      out += "\\ufffd";
      ++i;
      continue;
    }
    std::string_view sequence = text.substr(i, length);
    if (sequence == "\xE2\x80\xA8") {
      out += "\\u2028";
    } else if (sequence == "\xE2\x80\xA9") {
      out += "\\u2029";
    } else {
      out.append(sequence);
    }
    i += length;
  }
  out.push_back('"');
}

void appendJsonStringArray(std::string& out, const std::vector<std::string>& items, bool nullWhenEmpty) {
  if (items.empty() && nullWhenEmpty) {
    out += "null";
    return;
  }
  out.push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      out.push_back(',');
    }
    appendJsonString(out, items[i]);
  }
  out.push_back(']');
}

// The first item in a container only sets its flag, and each later one gets a comma first; at top
// level the stack is empty and nothing is written.
void JsonWriter::separate() {
  if (m_afterKey) {
    m_afterKey = false;  // a member's value follows its name directly
    return;
  }
  if (!m_needComma.empty()) {
    if (m_needComma.back()) {
      m_out.push_back(',');
    }
    m_needComma.back() = true;
  }
}

void JsonWriter::beginObject() {
  separate();
  m_out.push_back('{');
  m_needComma.push_back(false);
}

void JsonWriter::endObject() {
  m_out.push_back('}');
  if (!m_needComma.empty()) {
    m_needComma.pop_back();
  }
}

void JsonWriter::beginArray() {
  separate();
  m_out.push_back('[');
  m_needComma.push_back(false);
}

void JsonWriter::endArray() {
  m_out.push_back(']');
  if (!m_needComma.empty()) {
    m_needComma.pop_back();
  }
}

// key() uses up the item's comma slot itself; m_afterKey then makes the value's separate() write
// nothing.
void JsonWriter::key(std::string_view name) {
  separate();
  appendJsonString(m_out, name);
  m_out.push_back(':');
  m_afterKey = true;
}

void JsonWriter::string(std::string_view text) {
  separate();
  appendJsonString(m_out, text);
}

void JsonWriter::null() {
  separate();
  m_out += "null";
}

void JsonWriter::boolean(bool value) {
  separate();
  m_out += value ? "true" : "false";
}

void JsonWriter::number(long long value) {
  separate();
  m_out += std::to_string(value);
}

void JsonWriter::stringArray(const std::vector<std::string>& items, bool nullWhenEmpty) {
  separate();
  appendJsonStringArray(m_out, items, nullWhenEmpty);
}

}  // namespace platform
