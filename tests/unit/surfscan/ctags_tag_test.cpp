// Tag lines decoded by the quick reader of the generator's flat objects must
// give exactly what a full JSON decoding gives, whatever the line holds.
#include "surfscan/ctags_tag.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/json_decoder.h"
#include "platform/temporary_directory.h"

namespace {

// The tag a full JSON decoding of the line gives.
std::vector<std::string> fullyDecoded(const std::string& line) {
  std::vector<std::string> members;
  const std::optional<nlohmann::json> parsed = platform::parseJsonLine(line);
  // The nine members in the order members() lists them. A line that does not parse, a value that
  // is not an object, or a member memberString gives nothing for, each becomes an empty string.
  for (const char* name : {"name", "path", "pattern", "access", "kind", "scope", "scopeKind", "signature", "typeref"}) {
    std::optional<std::string> value;
    if (parsed && parsed->is_object()) {
      value = platform::memberString(*parsed, name);
    }
    members.push_back(value.value_or(""));
  }
  return members;
}

std::vector<std::string> members(const CTagsStruct& tag) {
  // Same order as the names in fullyDecoded, so the two vectors compare member for member.
  return {tag.Name, tag.Path, tag.Pattern, tag.Access, tag.Kind, tag.Scope, tag.ScopeKind, tag.Signature, tag.Typeref};
}

TEST(CtagsTag, QuickDecodingAgreesWithFullJsonDecoding) {
  // The lines cover JSON escapes, valid and broken UTF-8, lone and paired surrogates, and repeated
  // keys. They also cover keys differing only in case, values that are not strings, unknown
  // members, broken syntax, white space around the object, lines that are not objects, and keys
  // written with escapes. decodeCTag must match the full decoding in every case.
  const std::vector<std::string> lines = {
      R"j({"_type": "tag", "name": "f", "path": "./a.h", "pattern": "/^int f(int x);$/", "typeref": "typename:int", "kind": "prototype", "signature": "(int x)", "scope": "s", "scopeKind": "struct", "access": "public"})j",
      R"j({"_type": "ptag", "name": "JSON_OUTPUT_VERSION", "path": "0.0", "pattern": "in development"})j",
      R"j({"name": "q\"b\\s\/t\tn\nr\rb\bf\f", "pattern": "\u00e9\u20ac\u0000x"})j",
      "{\"name\": \"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\", \"kind\": \"macro\"}",
      "{\"name\": \"bad\xff\", \"kind\": \"macro\"}",
      "{\"name\": \"overlong\xc0\xaf\", \"kind\": \"macro\"}",
      "{\"name\": \"cut\xe2\x82\", \"kind\": \"macro\"}",
      R"j({"name": "lone\ud800", "kind": "macro"})j",
      R"j({"name": "low\udc00x", "kind": "macro"})j",
      R"j({"name": "pair\ud83d\ude00", "kind": "macro"})j",
      R"j({"name": "a", "name": "b", "kind": "macro"})j",
      R"j({"name": "a", "kind": "macro", "kind": 3})j",
      R"j({"Name": "capital", "kind": "macro"})j",
      R"j({"NAME": "upper", "Name": "capital", "kind": "macro"})j",
      R"j({"name": "n", "scopekind": "lower", "scopeKind": "exact"})j",
      R"j({"name": "n", "scopekind": "lower"})j",
      R"j({"name": true, "kind": false, "path": null, "pattern": "p"})j",
      R"j({"name": 3, "kind": -1.5e3, "pattern": "p"})j",
      R"j({"name": "n", "roles": ["def"], "extra": {"a": 1}, "kind": "k"})j",
      R"j({"name": "n", "file": true, "end": 12})j",
      R"j({"name": "n", "kind": "k"} trailing)j",
      R"j({"name": "n", "kind": "k",})j",
      R"j({"name": "n", "kind": "k")j",
      R"j({"name": "n" "kind": "k"})j",
      R"j({"name": "bad\q"})j",
      R"j({"name": "short\u12"})j",
      "{\"name\": \"raw\ttab\"}",
      "{\"name\": \"del\x7f\"}",
      " \t{ \"name\" : \"spaced\" , \"kind\":\"k\" } \r",
      "{}",
      "",
      "[\"name\"]",
      "\"name\"",
      R"j({"na\u006de": "escaped key"})j",
      R"j({"": "empty key", "name": "n"})j",
      "{\"n\xc3\xa9\": \"utf8 key\", \"name\": \"n\"}",
  };
  for (const std::string& line : lines) {
    EXPECT_EQ(members(decodeCTag(line)), fullyDecoded(line)) << line;
  }
}

TEST(CtagsTag, ReadCTagsStreamsEveryCompleteLine) {
  auto directory = platform::TemporaryDirectory::create("/tmp/ctags_tag_testXXXXXX");
  ASSERT_TRUE(directory);
  const std::string tagFile = directory->path() + "/tags";
  // A tag line far longer than one read.
  const std::string longName(200000, 'n');
  // Three lines are written: a tag line, one whose name alone is 200000 bytes, and a last one with
  // no line feed, which readCTags must not deliver.
  std::ofstream(tagFile, std::ios::binary) << R"j({"_type": "ptag", "name": "P", "path": "0.0"})j"
                                           << "\n"
                                           << R"j({"name": ")j" << longName << R"j(", "kind": "macro"})j"
                                           << "\n"
                                           << R"j({"name": "cut", "kind": "macro"})j";
  std::vector<CTagsStruct> tags;
  // The callback runs once for each complete line, in file order, so only two tags arrive.
  ASSERT_TRUE(readCTags(tagFile, [&](const CTagsStruct& tag) { tags.push_back(tag); }));
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].Name, "P");
  EXPECT_EQ(tags[1].Name, longName);
  EXPECT_EQ(tags[1].Kind, "macro");
  // Truncating leaves the file empty. An empty file and a missing one both make readCTags return
  // false.
  std::ofstream(tagFile, std::ios::trunc).flush();
  EXPECT_FALSE(readCTags(tagFile, [](const CTagsStruct&) {}));
  EXPECT_FALSE(readCTags(tagFile + ".missing", [](const CTagsStruct&) {}));
}

}  // namespace
