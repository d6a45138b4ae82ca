/*
 * Checks that a JSON line parses into nlohmann::json values and that invalid UTF-8 and lone
 * escaped surrogates are repaired on the way. Members are looked up by name, with an exact match
 * first and ASCII case folding as a fallback. Lines written with the encoder's appendJsonString
 * are parsed back to show that the two agree.
 */
#include "platform/json_decoder.h"

#include <gtest/gtest.h>

#include "platform/json_encoder.h"

namespace platform {
namespace {

TEST(JsonDecoder, ParsesOneLineAndRejectsWhatIsNotJson) {
  // A trailing "\r\n" is accepted. The bad cases show that an empty line, a bare line ending, text
  // after the object and unknown escapes are refused.
  auto line = parseJsonLine("{\"Filepath\":\"a.h\",\"Functions\":null}\r\n");
  ASSERT_TRUE(line);
  EXPECT_EQ(memberString(*line, "Filepath"), "a.h");
  for (const char* bad : {"", "\n", "\r\n", "{", "{\"a\":}", "{\"a\":1} x", "nul", "{'a':1}", "{\"a\":\"\\x\"}"}) {
    EXPECT_FALSE(parseJsonLine(bad)) << ::testing::PrintToString(std::string(bad));
  }
}

TEST(JsonDecoder, TurnsInvalidUtf8IntoReplacementCharacters) {
  // Each of the three invalid bytes after "a" becomes its own U+FFFD, while the valid three-byte
  // sequence after "b" is kept unchanged.
  auto line = parseJsonLine(
      "{\"name\":\"a\xff\xC0\xAF"
      "b\xE4\xB8\xAD\"}");
  ASSERT_TRUE(line);
  EXPECT_EQ(memberString(*line, "name"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xE4\xB8\xAD");
  EXPECT_EQ(sanitizeUtf8("ok\xED\xA0\x80"), "ok\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // An escaped lone surrogate reads as U+FFFD instead of failing the line; a real pair stays.
  auto escaped = parseJsonLine(R"({"a":"x\ud800y","b":"\udc00","c":"\ud83d\ude00","d":"\\ud800"})");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(memberString(*escaped, "a"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(memberString(*escaped, "b"), "\xEF\xBF\xBD");
  EXPECT_EQ(memberString(*escaped, "c"), "😀");
  // Here the backslash itself is escaped, so the text stays literal and no surrogate is decoded.
  EXPECT_EQ(memberString(*escaped, "d"), "\\ud800");
}

TEST(JsonDecoder, ReadsBackWhatTheEncoderWrote) {
  const std::string text = "vector<int> f(a & b, \"q\")\t\n\xE2\x80\xA8\x01";
  std::string line = "{\"Args\":";
  appendJsonString(line, text);
  line += "}";
  auto parsed = parseJsonLine(line);
  ASSERT_TRUE(parsed);
  // The lookup uses "args" while the key is "Args", so the round trip also depends on case folding
  // when no exact name exists.
  EXPECT_EQ(memberString(*parsed, "args"), text);
}

TEST(JsonDecoder, FindsMembersPreferringAnExactName) {
  auto object = parseJsonLine(R"({"Filepath":"a","FILEPATH":"b","other":1})");
  ASSERT_TRUE(object);
  EXPECT_EQ(memberString(*object, "Filepath"), "a");
  EXPECT_EQ(memberString(*object, "FILEPATH"), "b");
  // No exact match: of the case variants, the first in byte order ("FILEPATH").
  EXPECT_EQ(memberString(*object, "FilePath"), "b");
  EXPECT_EQ(memberString(*object, "OTHER"), std::nullopt);  // found but not a string
  EXPECT_NE(findMember(*object, "OTHER"), nullptr);
  EXPECT_EQ(findMember(*object, "missing"), nullptr);
  // A key that only starts with the looked-up name does not match.
  EXPECT_EQ(findMember(*object, "filepat"), nullptr);
  // Only ASCII letters fold.
  auto accented = parseJsonLine(R"({"É":"x"})");
  EXPECT_EQ(findMember(*accented, "é"), nullptr);
  // Not an object at all.
  EXPECT_EQ(findMember(nlohmann::json::array({1}), "a"), nullptr);
  EXPECT_EQ(memberString(nlohmann::json("text"), "a"), std::nullopt);
}

TEST(JsonDecoder, ReadsStringListsStrictly) {
  auto object = parseJsonLine(R"({"null":null,"empty":[],"list":["a","b"],"mixed":["a",1],"text":"a","num":3})");
  ASSERT_TRUE(object);
  // A null member reads as an empty list, while memberString on the same null gives nullopt.
  EXPECT_EQ(memberStringList(*object, "null"), std::vector<std::string>{});
  EXPECT_EQ(memberStringList(*object, "empty"), std::vector<std::string>{});
  EXPECT_EQ(memberStringList(*object, "LIST"), (std::vector<std::string>{"a", "b"}));
  // A list that holds any non-string element is refused as a whole instead of being filtered.
  EXPECT_EQ(memberStringList(*object, "mixed"), std::nullopt);
  EXPECT_EQ(memberStringList(*object, "text"), std::nullopt);
  EXPECT_EQ(memberStringList(*object, "num"), std::nullopt);
  EXPECT_EQ(memberStringList(*object, "absent"), std::nullopt);
  EXPECT_EQ(memberString(*object, "null"), std::nullopt);
}

}  // namespace
}  // namespace platform
