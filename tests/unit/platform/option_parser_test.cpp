/*
 * Checks OptionParser against the behaviour of Go's flag package: the listing text, how arguments
 * of the forms -x, --x, -x=v and -x v are read, the exact error messages, and where parsing stops
 * and what it leaves as remaining arguments. The surfscan and pkgledger option sets come from the
 * programs' own declare functions, so the listing tests compare against their real help text.
 * Other tests declare small option sets of their own, and every case builds a fresh parser.
 */
#include "platform/option_parser.h"

#include <gtest/gtest.h>

#include "pkgledger/command_line.h"
#include "surfscan/command_options.h"

namespace platform {
namespace {

// The programs' own option sets, so these tests follow every change to them.
OptionParser surfscanOptions() {
  OptionParser parser;
  declareSurfscanOptions(parser);
  return parser;
}

OptionParser pkgledgerOptions() {
  OptionParser parser;
  declarePkgledgerOptions(parser);
  return parser;
}

TEST(OptionParser, ListsSurfscanOptionsInGoForm) {
  // Options are listed in name order. A one-letter switch keeps its usage on the same line after a
  // tab ("-h\tthis help"). Every other option puts its usage on the lines below, each indented by
  // four spaces and a tab, and this includes every line of a multi-line usage. A default shows as
  // "(default 1)" or, for a string, quoted as "(default \"api\")".
  EXPECT_EQ(surfscanOptions().listing(),
            "  -fail-on-incompatible\n"
            "    \tabi mode: exit with status 1 when a library's ABI became incompatible\n"
            "    \t(public symbols removed without a SONAME change, or abidiff with debug information says so)\n"
            "  -filename string\n"
            "    \tpackage or source list\n"
            "    \teg: Upgrade pkgname oldversion -> newversion\n"
            "  -h\tthis help\n"
            "  -jobs N\n"
            "    \tcheck up to N packages of a change list at once (1 to 64);\n"
            "    \treports and output as with 1 (default 1)\n"
            "  -merge dest\n"
            "    \tmerge the report trees of the shard directories that follow\n"
            "    \t(in order, after --) into dest/report\n"
            "  -mode string\n"
            "    \tchoice api/abi. (default \"api\")\n"
            "  -newversion string\n"
            "    \tpackage/source different version\n"
            "  -oldversion string\n"
            "    \tpackage/source standard version\n"
            "  -pkgname string\n"
            "    \tpackage or source name\n"
            "  -xlsx string\n"
            "    \turl for online report dir\n");
}

TEST(OptionParser, ListsPkgledgerOptionsInGoForm) {
  EXPECT_EQ(pkgledgerOptions().listing(),
            "  -diff string\n"
            "    \tthis inventory compared with the one after it: -diff OLD NEW (JSON report, SPDX or CycloneDX file "
            "of pkgledger).\n"
            "  -filename string\n"
            "    \tthis SourceList or PackageList.\n"
            "  -h\tthis help.\n"
            "  -jobs int\n"
            "    \tthis many packages gathered at once (1 to 32); the report is the same for any number. (default 1)\n"
            "  -output string\n"
            "    \tthis output type: yaml, json, xlsx, spdx or cyclonedx. (default \"yaml\")\n");
}

TEST(OptionParser, ListsLongSwitchesAndQuotedDefaultsLikeGo) {
  OptionParser parser;
  // A switch whose name is longer than one letter gets its usage on the line below, unlike -h.
  parser.addSwitch("verbose", "talk more");
  // The backquoted word in the usage becomes the value name in the listing ("-name file") and
  // loses its backquotes. The default a"b is printed with Go quoting, so its quote gets a
  // backslash.
  parser.addString("name", "the `file` to read", "a\"b");
  EXPECT_EQ(parser.listing(),
            "  -name file\n"
            "    \tthe file to read (default \"a\\\"b\")\n"
            "  -verbose\n"
            "    \ttalk more\n");
}

TEST(OptionParser, IntegerOptionsListParseAndRefuseLikeGo) {
  struct IntegerCase {
    std::vector<std::string> args;
    ParseStatus status;
    std::string message;
    long long jobs;
  };
  const std::vector<IntegerCase> cases = {
      {{}, ParseStatus::Ok, "", 1},
      {{"-jobs", "4"}, ParseStatus::Ok, "", 4},
      {{"--jobs=+2"}, ParseStatus::Ok, "", 2},
      {{"-jobs", "-3"}, ParseStatus::Ok, "", -3},
      {{"-jobs", "two"}, ParseStatus::Error, "invalid value \"two\" for flag -jobs: parse error", 1},
      {{"-jobs="}, ParseStatus::Error, "invalid value \"\" for flag -jobs: parse error", 1},
      {{"-jobs", "1.5"}, ParseStatus::Error, "invalid value \"1.5\" for flag -jobs: parse error", 1},
      {{"-jobs", "99999999999999999999"},
       ParseStatus::Error,
       "invalid value \"99999999999999999999\" for flag -jobs: value out of range",
       1},
      {{"-jobs"}, ParseStatus::Error, "flag needs an argument: -jobs", 1},
  };
  // "+2" and "-3" are accepted. Every refused case leaves jobs at its default 1, with "parse
  // error" for bad syntax and "value out of range" for overflow. The listing is the same before
  // and after parsing.
  for (const IntegerCase& c : cases) {
    OptionParser parser;
    // With no default given, "zero" lists with the type name "int" as its value name and shows no
    // "(default ...)" part.
    parser.addInteger("jobs", "up to `N` at once", 1);
    parser.addInteger("zero", "no default shown");
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    EXPECT_EQ(parser.parse(c.args), c.status);
    EXPECT_EQ(parser.message(), c.message);
    EXPECT_EQ(parser.getInteger("jobs"), c.jobs);
    EXPECT_EQ(parser.listing(),
              "  -jobs N\n"
              "    \tup to N at once (default 1)\n"
              "  -zero int\n"
              "    \tno default shown\n");
  }
}

// One parse of the surfscan options, with the status, message and option values expected after it.
struct ParseCase {
  std::vector<std::string> args;
  ParseStatus status;
  std::string message;
  std::string mode;     // value of -mode afterwards
  std::string pkgname;  // value of -pkgname afterwards
  bool help;            // value of -h afterwards
  // The arguments left over once parsing stops. They are compared only when the status is not
  // Error.
  std::vector<std::string> rest;
};

TEST(OptionParser, ParsesLikeGoFlag) {
  // Names match case-sensitively, so -Mode is unknown. An option that takes a value consumes the
  // next argument even when it starts with '-'. A bool switch takes a value only when it is joined
  // with '='. An error still leaves the values set by earlier arguments, as "p" for -pkgname
  // shows.
  const std::vector<ParseCase> cases = {
      {{}, ParseStatus::Ok, "", "api", "", false, {}},
      {{"-mode", "abi"}, ParseStatus::Ok, "", "abi", "", false, {}},
      {{"--mode", "abi"}, ParseStatus::Ok, "", "abi", "", false, {}},
      {{"-mode=abi"}, ParseStatus::Ok, "", "abi", "", false, {}},
      {{"--mode=abi"}, ParseStatus::Ok, "", "abi", "", false, {}},
      {{"--mode="}, ParseStatus::Ok, "", "", "", false, {}},
      {{"-mode=a=b"}, ParseStatus::Ok, "", "a=b", "", false, {}},
      {{"-mode", "-pkgname"}, ParseStatus::Ok, "", "-pkgname", "", false, {}},  // a value may start with '-'
      {{"-mode", "x", "-mode", "y"}, ParseStatus::Ok, "", "y", "", false, {}},  // the last one wins
      {{"-pkgname", " a B "}, ParseStatus::Ok, "", "api", " a B ", false, {}},  // taken exactly
      {{"-h"}, ParseStatus::Ok, "", "api", "", true, {}},
      {{"--h"}, ParseStatus::Ok, "", "api", "", true, {}},
      {{"-h", "-h=false"}, ParseStatus::Ok, "", "api", "", false, {}},
      {{"-h", "false"}, ParseStatus::Ok, "", "api", "", true, {"false"}},  // a switch takes no separate value
      // Parsing stops at a non-option, at a lone "-", and after a consumed "--".
      {{"-pkgname", "p", "extra", "-mode", "abi"}, ParseStatus::Ok, "", "api", "p", false, {"extra", "-mode", "abi"}},
      {{"-", "-mode", "abi"}, ParseStatus::Ok, "", "api", "", false, {"-", "-mode", "abi"}},
      {{"--", "-mode", "abi"}, ParseStatus::Ok, "", "api", "", false, {"-mode", "abi"}},
      {{"-mode", "abi", "--"}, ParseStatus::Ok, "", "abi", "", false, {}},
      // Errors, with Go's texts.
      {{"-x"}, ParseStatus::Error, "flag provided but not defined: -x", "api", "", false, {}},
      {{"--nope=1"}, ParseStatus::Error, "flag provided but not defined: -nope", "api", "", false, {}},
      {{"-Mode", "abi"}, ParseStatus::Error, "flag provided but not defined: -Mode", "api", "", false, {"abi"}},
      {{"-mode"}, ParseStatus::Error, "flag needs an argument: -mode", "api", "", false, {}},
      {{"-pkgname", "p", "--xlsx"}, ParseStatus::Error, "flag needs an argument: -xlsx", "api", "p", false, {}},
      {{"---mode", "abi"}, ParseStatus::Error, "bad flag syntax: ---mode", "api", "", false, {"---mode", "abi"}},
      {{"-=x"}, ParseStatus::Error, "bad flag syntax: -=x", "api", "", false, {"-=x"}},
      {{"--=x"}, ParseStatus::Error, "bad flag syntax: --=x", "api", "", false, {"--=x"}},
      {{"-h=yes"}, ParseStatus::Error, "invalid boolean value \"yes\" for -h: parse error", "api", "", false, {}},
      {{"-h="}, ParseStatus::Error, "invalid boolean value \"\" for -h: parse error", "api", "", false, {}},
      {{"-h=a\"b\n"},
       ParseStatus::Error,
       "invalid boolean value \"a\\\"b\\n\" for -h: parse error",
       "api",
       "",
       false,
       {}},
      // -help is not declared, so it asks for help, value or not.
      {{"-help"}, ParseStatus::HelpRequested, "", "api", "", false, {}},
      {{"--help", "x"}, ParseStatus::HelpRequested, "", "api", "", false, {"x"}},
      {{"-mode", "abi", "-help=1"}, ParseStatus::HelpRequested, "", "abi", "", false, {}},
  };
  for (const ParseCase& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    OptionParser parser = surfscanOptions();
    EXPECT_EQ(parser.parse(c.args), c.status) << label;
    EXPECT_EQ(parser.message(), c.message) << label;
    EXPECT_EQ(parser.getString("mode"), c.mode) << label;
    EXPECT_EQ(parser.getString("pkgname"), c.pkgname) << label;
    EXPECT_EQ(parser.getSwitch("h"), c.help) << label;
    // For error cases the rest given above is not compared, so it documents intent only.
    if (c.status != ParseStatus::Error) {
      EXPECT_EQ(parser.arguments(), c.rest) << label;
    }
  }
}

TEST(OptionParser, AcceptsGoTruthWords) {
  // Only these exact spellings count as true, and the next loop lists the words that count as
  // false. Mixed case such as "tRUE" is refused, as are "yes", "2" and "on".
  for (const char* word : {"1", "t", "T", "true", "TRUE", "True"}) {
    OptionParser parser = pkgledgerOptions();
    ASSERT_EQ(parser.parse({std::string("-h=") + word}), ParseStatus::Ok) << word;
    EXPECT_TRUE(parser.getSwitch("h")) << word;
  }
  for (const char* word : {"0", "f", "F", "false", "FALSE", "False"}) {
    OptionParser parser = pkgledgerOptions();
    // The leading "-h" first sets the switch, so each false word must actually clear it for the
    // check to pass.
    ASSERT_EQ(parser.parse({"-h", std::string("--h=") + word}), ParseStatus::Ok) << word;
    EXPECT_FALSE(parser.getSwitch("h")) << word;
  }
  for (const char* word : {"yes", "tRUE", "2", "on"}) {
    OptionParser parser = pkgledgerOptions();
    EXPECT_EQ(parser.parse({std::string("-h=") + word}), ParseStatus::Error) << word;
  }
}

TEST(OptionParser, DeclaredHelpNamesAreOrdinaryOptions) {
  // "-h" is declared by our programs, so it is a switch, never a help request.
  OptionParser parser;
  // Declaring "help" makes -help an ordinary string option that takes "me" as its value. Only an
  // undeclared -h or -help is a help request, as the bare parser shows.
  parser.addString("help", "");
  ASSERT_EQ(parser.parse({"-help", "me"}), ParseStatus::Ok);
  EXPECT_EQ(parser.getString("help"), "me");
  OptionParser bare;
  EXPECT_EQ(bare.parse({"-h"}), ParseStatus::HelpRequested);
}

TEST(OptionParser, ParsesArgvAfterTheProgramName) {
  OptionParser parser = pkgledgerOptions();
  char program[] = "pkgledger";
  char filename[] = "-filename";
  char list[] = "list";
  char extra[] = "extra";
  char output[] = "-output";
  char json[] = "json";
  char* argv[] = {program, filename, list, extra, output, json, nullptr};
  // The count 6 includes the program name, which is skipped. Parsing stops at "extra", so the
  // -output after it stays in the arguments and the option keeps its default "yaml".
  ASSERT_EQ(parser.parse(6, argv), ParseStatus::Ok);
  EXPECT_EQ(parser.getString("filename"), "list");
  EXPECT_EQ(parser.getString("output"), "yaml");
  EXPECT_EQ(parser.arguments(), (std::vector<std::string>{"extra", "-output", "json"}));
}

}  // namespace
}  // namespace platform
