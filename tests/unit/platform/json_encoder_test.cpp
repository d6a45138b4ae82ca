#include "platform/json_encoder.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Returns only what appendJsonString writes into a fresh string, quotes included.
std::string encoded(std::string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

TEST(JsonEncoder, EscapesExactlyTheKitsCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"plain text 123", R"("plain text 123")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\0\x01\x08\x0c\x1b\x1f", 6), R"("\u0000\u0001\u0008\u000c\u001b\u001f")"},
      {"\x7f /'", "\"\x7f /'\""},
      {"vector<int> a && b", R"("vector\u003cint\u003e a \u0026\u0026 b")"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      {"é中😀\xEF\xBF\xBD", "\"é中😀\xEF\xBF\xBD\""},  // valid non-ASCII, U+FFFD included, as is
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(encoded(text), expected) << text;
  }
}

TEST(JsonEncoder, ReplacesEachInvalidByteSeparately) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\x80\xbf", R"("\ufffd\ufffd")"},                      // lone continuation bytes
      {"\xC0\xAF", R"("\ufffd\ufffd")"},                      // overlong '/'
      {"\xC1\xBF", R"("\ufffd\ufffd")"},                      // overlong
      {"\xE0\x80\xAF", R"("\ufffd\ufffd\ufffd")"},            // overlong three-byte form
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},            // UTF-16 surrogate D800
      {"\xED\xBF\xBF", R"("\ufffd\ufffd\ufffd")"},            // surrogate DFFF
      {"\xED\x9F\xBF", "\"\xED\x9F\xBF\""},                   // U+D7FF is fine
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},           // U+10FFFF is fine
      {"\xF0\x80\x80\xAF", R"("\ufffd\ufffd\ufffd\ufffd")"},  // overlong four-byte form
      {"\xF5\x80", R"("\ufffd\ufffd")"},
      {"\xE4\xB8"
       "x",
       R"("\ufffd\ufffdx")"},                           // truncated, then ASCII
      {"\xE4\xB8", R"("\ufffd\ufffd")"},                // truncated at the end
      {"\xE4\xE4\xB8\xAD", "\"\\ufffd\xE4\xB8\xAD\""},  // a bad lead does not eat the next character
      {"\xF0\x9F\x98<", R"("\ufffd\ufffd\ufffd\u003c")"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(encoded(text), expected) << ::testing::PrintToString(text);
  }
}

TEST(JsonEncoder, WritesStringArraysWithNullWhenEmpty) {
  std::string out;
  // With true an empty array is written as null, and with false as []. Both are appended to the
  // same string with nothing between them.
  appendJsonStringArray(out, {}, true);
  appendJsonStringArray(out, {}, false);
  appendJsonStringArray(out, {"a", "<b>"}, true);
  EXPECT_EQ(out, R"(null[]["a","\u003cb\u003e"])");
}

TEST(JsonEncoder, WriterBuildsCompactNestedValues) {
  // The writer inserts the commas between values and the colon after each key itself; the caller
  // only has to make the calls in document order.
  JsonWriter writer;
  writer.beginObject();
  writer.key("Filepath");
  writer.string("include/a.h");
  writer.key("Functions");
  writer.beginArray();
  for (const char* name : {"f", "g"}) {
    writer.beginObject();
    writer.key("Uniquefunname");
    writer.string(std::string("int ") + name + "()");
    writer.key("Args");
    writer.string("");
    writer.endObject();
  }
  writer.endArray();
  writer.key("Records");
  writer.null();
  writer.key("Fields");
  writer.stringArray({"x", "y"}, true);
  writer.key("Empty");
  // stringArray with true writes null for an empty list, while the empty array opened by
  // beginArray below stays [].
  writer.stringArray({}, true);
  writer.key("Nested");
  writer.beginArray();
  writer.beginArray();
  writer.endArray();
  writer.beginObject();
  writer.endObject();
  writer.null();
  writer.endArray();
  writer.endObject();
  EXPECT_EQ(writer.text(), R"j({"Filepath":"include/a.h","Functions":[{"Uniquefunname":"int f()","Args":""},)j"
                           R"j({"Uniquefunname":"int g()","Args":""}],"Records":null,"Fields":["x","y"],"Empty":null,)j"
                           R"j("Nested":[[],{},null]})j");
}

}  // namespace
}  // namespace platform
