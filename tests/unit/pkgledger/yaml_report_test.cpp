/*
 * Checks that encodeYaml writes sourceInfo records as YAML that an independent parser reads back
 * exactly. Each round-trip test pipes the output into /usr/bin/python3 running PyYAML's safe_load
 * and compares what the script prints, so python3 with the yaml module must be installed.
 * yamlNeedsQuotes decides which plain strings need quoting; the other tests cover values that look
 * like other types, characters that need escapes, and the layout.
 */
#include "pkgledger/yaml_report.h"

#include <gtest/gtest.h>

#include "platform/json_encoder.h"
#include "platform/process_runner.h"

namespace {

// The quoted list covers the empty string, numbers, dates, booleans and null words in several
// cases, a lone tilde or dash, leading indicator characters, a leading or trailing space and a
// carriage return.
TEST(YamlNeedsQuotes, QuotesWhatAReaderWouldTakeForAnotherType) {
  for (const char* text : {"",   "1.0", "1.0-1", "1:2.0", "3.2",  "0x1F", "2024-01-02", "true", "False", "yes", "NO",
                           "on", "Off", "y",     "n",     "null", "Null", "~",          "-",    "- x",   "[x]", "{x}",
                           "*x", "&x",  "!x",    "|",     ">",    "%x",   "@x",         "`x",   "#x",    "'x",  "\"x",
                           ",x", "?x",  ":x",    ".inf",  "<<",   "=",    "x ",         "a\rb", " x"}) {
    EXPECT_TRUE(yamlNeedsQuotes(text)) << '"' << text << '"';
  }
  // yesno is not a boolean word, and the colon in pkg-config:native has no space after it, so both
  // stay plain.
  for (const char* text : {"libfoo", "libfoo1", "Foo Maintainer <foo@example.org>", "https://example.org/libfoo",
                           "GPL-2+ with OpenSSL exception", "pkg-config:native", "yesno"}) {
    EXPECT_FALSE(yamlNeedsQuotes(text)) << '"' << text << '"';
  }
}

// Loads the YAML with python3-yaml and prints every value's type and text, so
// the test sees what an independent reader makes of our text.
constexpr const char* kReader = R"(
import sys, yaml
doc = yaml.safe_load(sys.stdin.read())
for record in doc:
    for key, value in record.items():
        items = value if isinstance(value, list) else [value]
        kind = 'list' if isinstance(value, list) else 'text'
        print(key, kind, ' '.join('%s:%r' % (type(i).__name__, i) for i in items))
)";

// Every record is written with all ten keys, in a fixed order, even when empty: texts come back as
// '' and lists as empty lists. The keys are the emitted names, such as Name for SourceName and
// Build-depends for BuildDepends.
TEST(EncodeYaml, ReadsBackAsTextsAndListsOfTextsInKeyOrder) {
  sourceInfo tricky;
  tricky.SourceName = "yes";
  tricky.Version = "1:2.0";
  tricky.Binary = {"true", "1.0", "libbar2"};
  tricky.Homepage = "# not a comment";
  tricky.Maintainer = "Foo Maintainer <foo@example.org>";
  tricky.BuildDepends = {"", "- dash", "key: value"};
  // The lone \xff byte is not valid UTF-8; the expected output shows it read back as a replacement
  // character.
  tricky.Licenses = {"GPL-2+ with OpenSSL exception", "MIT\r", "[MIT],", "null", "bad \xff byte"};
  const sourceInfo empty;

  platform::ProcessRequest request;
  request.argv = {"/usr/bin/python3", "-c", kReader};
  request.input = encodeYaml({tricky, empty});
  // Combined output puts any Python traceback into result.output, so a failed run prints its
  // cause.
  request.output = platform::OutputMode::Combined;
  const auto result = platform::runProcess(request);
  ASSERT_TRUE(result.succeeded()) << result.output << "\n" << *request.input;

  const std::string expected =
      "Name text str:'yes'\n"
      "Version text str:'1:2.0'\n"
      "Binary list str:'true' str:'1.0' str:'libbar2'\n"
      "Homepage text str:'# not a comment'\n"
      "Maintainer text str:'Foo Maintainer <foo@example.org>'\n"
      "Build-depends list str:'' str:'- dash' str:'key: value'\n"
      "Build-Depends-Indep list \n"
      "Depends list \n"
      "DependsSource list \n"
      "Licenses list str:'GPL-2+ with OpenSSL exception' str:'MIT\\r' str:'[MIT],' str:'null' str:'bad \xef\xbf\xbd "
      "byte'\n"
      "Name text str:''\n"
      "Version text str:''\n"
      "Binary list \n"
      "Homepage text str:''\n"
      "Maintainer text str:''\n"
      "Build-depends list \n"
      "Build-Depends-Indep list \n"
      "Depends list \n"
      "DependsSource list \n"
      "Licenses list \n";
  EXPECT_EQ(result.output, expected) << *request.input;
}

// Loads the YAML with python3-yaml and compares the first record's licences
// with the JSON array in argv[1]; prints "same" or each difference as escapes.
constexpr const char* kLicenceComparer = R"(
import json, sys, yaml
got = yaml.safe_load(sys.stdin.buffer.read().decode('utf-8'))[0]['Licenses']
expected = json.loads(sys.argv[1])
wrong = [(ascii(e), ascii(g)) for e, g in zip(expected, got) if e != g]
print('same' if not wrong and len(got) == len(expected) else wrong or len(got))
)";

// Each character is tried alone, between ASCII letters and after a two-byte letter. This checks
// escaping at the start of a value, in its middle, and right after a multibyte sequence.
TEST(EncodeYaml, CharactersAReaderRefusesRawReadBackAsWritten) {
  // Each character alone, amid letters and after a letter that is not ASCII.
  const char* const characters[] = {"\x7f",         "\xc2\x80",     "\xc2\x85",     "\xc2\x9f",        "\xc2\xa0",
                                    "\xe2\x80\xa8", "\xe2\x80\xa9", "\xef\xbb\xbf", "\xef\xbf\xbd",    "\t",
                                    "\r",           "\x01",         "\x1b",         "\xf0\x9f\x98\x80"};
  // Noncharacters cannot be escaped by the emitter: they read as U+FFFD.
  const char* const noncharacters[] = {"\xef\xbf\xbe", "\xef\xbf\xbf", "\xf0\x9f\xbf\xbe", "\xef\xb7\x90",
                                       "\xf4\x8f\xbf\xbf"};
  sourceInfo record;
  std::vector<std::string> expected;
  // add puts c where % stands in each pattern; the empty pattern has no %, so c stands alone. For
  // example, the pattern a%b with c set to a tab gives a, tab, b, and the expected list gets the
  // same pattern with readBack put in.
  const auto add = [&](const std::string& c, const std::string& readBack) {
    for (const std::string& around : {std::string(), std::string("a%b"), std::string("GPL-2+ \xc3\xbc%")}) {
      const std::size_t at = around.find('%');
      record.Licenses.push_back(at == std::string::npos ? c : around.substr(0, at) + c + around.substr(at + 1));
      expected.push_back(at == std::string::npos ? readBack : around.substr(0, at) + readBack + around.substr(at + 1));
    }
  };
  for (const char* c : characters) {
    add(c, c);
  }
  for (const char* c : noncharacters) {
    add(c, "\xef\xbf\xbd");
  }
  // The expected values travel as a JSON array in argv, so Python compares decoded strings rather
  // than raw bytes.
  platform::JsonWriter json;
  json.stringArray(expected, false);
  platform::ProcessRequest request;
  request.argv = {"/usr/bin/python3", "-c", kLicenceComparer, json.text()};
  request.input = encodeYaml({record});
  request.output = platform::OutputMode::Combined;
  const auto result = platform::runProcess(request);
  ASSERT_TRUE(result.succeeded()) << result.output << "\n" << *request.input;
  // The comparer prints same only when every licence matches and the counts agree; otherwise it
  // prints the differences as ASCII escapes.
  EXPECT_EQ(result.output, "same\n") << *request.input;
}

// Each record starts with a dash and three spaces, its keys are indented four and list items
// eight, and an empty list is written as [] on the key's line.
TEST(EncodeYaml, IndentsByFourAndWritesEmptyListsAsBrackets) {
  sourceInfo record;
  record.SourceName = "libfoo";
  record.Binary = {"libfoo1"};
  const std::string yaml = encodeYaml({record});
  EXPECT_NE(yaml.find("-   Name: libfoo\n"), std::string::npos) << yaml;
  EXPECT_NE(yaml.find("    Binary:\n        -   libfoo1\n"), std::string::npos) << yaml;
  EXPECT_NE(yaml.find("    Depends: []\n"), std::string::npos) << yaml;
  EXPECT_EQ(yaml.back(), '\n');
}

}  // namespace
