#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Appends text as a JSON string literal, with the kit's escapes: \" \\ \n \r \t,
// \u00xx for other control characters, \u003c \u003e \u0026 for < > &,
// \u2028 \u2029, and \ufffd for every byte that is not valid UTF-8.
void appendJsonString(std::string& out, std::string_view text);

// Appends a list of texts as a compact JSON array, or `null` when it is empty
// and nullWhenEmpty is set.
void appendJsonStringArray(std::string& out, const std::vector<std::string>& items, bool nullWhenEmpty);

// Builds one compact JSON value (no whitespace between tokens) member by member,
// in the order the caller declares them.
class JsonWriter {
public:
  // Opens an object or array; inserts the separating comma where needed.
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // Writes a member name inside an object; the value follows with the next call.
  void key(std::string_view name);
  // Writes a string value.
  void string(std::string_view text);
  // Writes the literal null.
  void null();
  // Writes the literal true or false.
  void boolean(bool value);
  // Writes an integer.
  void number(long long value);
  // Writes a list of texts as an array, or null when empty and nullWhenEmpty.
  void stringArray(const std::vector<std::string>& items, bool nullWhenEmpty);
  // Returns the text written so far.
  const std::string& text() const { return m_out; }

private:
  void separate();
  std::string m_out;
  std::vector<bool> m_needComma;  // per open container
  bool m_afterKey = false;
};

}  // namespace platform
