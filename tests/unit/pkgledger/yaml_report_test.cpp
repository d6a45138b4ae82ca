#include "pkgledger/yaml_report.h"

#include <gtest/gtest.h>

#include "platform/process_runner.h"

namespace {

TEST(YamlNeedsQuotes, QuotesWhatAReaderWouldTakeForAnotherType) {
  for (const char* text : {"",   "1.0", "1.0-1", "1:2.0", "3.2",  "0x1F", "2024-01-02", "true", "False", "yes", "NO",
                           "on", "Off", "y",     "n",     "null", "Null", "~",          "-",    "- x",   "[x]", "{x}",
                           "*x", "&x",  "!x",    "|",     ">",    "%x",   "@x",         "`x",   "#x",    "'x",  "\"x",
                           ",x", "?x",  ":x",    ".inf",  "<<",   "=",    "x ",         "a\rb", " x"}) {
    EXPECT_TRUE(yamlNeedsQuotes(text)) << '"' << text << '"';
  }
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

TEST(EncodeYaml, ReadsBackAsTextsAndListsOfTextsInKeyOrder) {
  sourceInfo tricky;
  tricky.SourceName = "yes";
  tricky.Version = "1:2.0";
  tricky.Binary = {"true", "1.0", "libbar2"};
  tricky.Homepage = "# not a comment";
  tricky.Maintainer = "Foo Maintainer <foo@example.org>";
  tricky.BuildDepends = {"", "- dash", "key: value"};
  tricky.Licenses = {"GPL-2+ with OpenSSL exception", "MIT\r", "[MIT],", "null", "bad \xff byte"};
  const sourceInfo empty;

  platform::ProcessRequest request;
  request.argv = {"/usr/bin/python3", "-c", kReader};
  request.input = encodeYaml({tricky, empty});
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
