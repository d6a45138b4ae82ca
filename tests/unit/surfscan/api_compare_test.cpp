// Comparison of two API documents: old/new files in, indicator and entries out.
#include "surfscan/api_compare.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/temporary_directory.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // flag, data
using Expected = std::map<std::string, Entries>;

// Builds a Function from its unique text, name, return type and arguments; most cases pass only
// the unique text, so name, return type and arguments default to f, int and int x.
Function fun(const std::string& unique, const std::string& name = "f", const std::string& ret = "int",
             const std::string& args = "int x") {
  return Function{unique, name, ret, args};
}

// Bundles a header path with its functions and aggregate records.
HeaderApi file(const std::string& path, std::vector<Function> functions, std::vector<Record> records = {}) {
  return HeaderApi{path, std::move(functions), std::move(records)};
}

// Turns the change map into path to (flag, data) pairs so a whole result compares with one
// EXPECT_EQ.
Expected flatten(const ApiChangeMap& changes) {
  Expected out;
  for (const auto& [path, entries] : changes) {
    Entries& list = out[path];
    for (const apiData& entry : entries) {
      list.emplace_back(entry.Flag, entry.Data);
    }
  }
  return out;
}

struct CompareCase {
  const char* what;
  std::vector<HeaderApi> oldFiles;
  std::vector<HeaderApi> newFiles;
  // The value compareFileInfo is expected to return.
  int indicator;
  Expected entries;
};

// No export headers at all, so every entry carries a plain flag.
const ExportHeaders kNoExports{};

TEST(ApiCompare, Table) {
  // Across these cases the indicator is 1 when only functions differ, 2 when only aggregates
  // differ, 3 when both do and 0 when nothing does.
  const HeaderApi both = file("a.h", {fun("int f(int x)")}, {{"struct:p", {"int p::x"}}});
  // Fields of a wholly added or deleted file are listed bare (struct:p [[int p::x]]), while
  // aggregates added or deleted inside a matched file quote each field and escape inner quotes.
  // Changed functions report return type then arguments under the old name, arguments reduced to
  // types without names or spaces: (int x, const char *y) becomes (int,const char*). Within a file
  // the order is function deletions, additions, changes, then aggregate deletions, additions and
  // changes.
  const std::vector<CompareCase> cases = {
      {"both sides empty", {}, {}, 0, {}},
      {"identical documents", {both}, {both}, 0, {}},
      {"empty old side: everything added",
       {},
       {both},
       3,
       {{"a.h", {{"[Add_fun]", "int f(int x)"}, {"[Add_struct]", "struct:p [[int p::x]]"}}}}},
      {"empty new side: everything deleted",
       {file("a.h", {fun("int f(int x)"), fun("int g(void)")}, {{"macro", {"A", "B"}}})},
       {},
       3,
       {{"a.h", {{"[Del_fun]", "int f(int x)"}, {"[Del_fun]", "int g(void)"}, {"[Del_struct]", "macro [[A B]]"}}}}},
      {"matched file gaining its first functions reports them",
       {file("a.h", {})},
       {file("a.h", {fun("int f(int x)"), fun("int g(void)")})},
       1,
       {{"a.h", {{"[Add_fun]", "int f(int x)"}, {"[Add_fun]", "int g(void)"}}}}},
      {"matched file losing its aggregates reports them",
       {file("a.h", {}, {{"struct:p", {"int p::x"}}})},
       {file("a.h", {})},
       2,
       {{"a.h", {{"[Del_struct]", "struct:p [[\"int p::x\"]]"}}}}},
      {"return type and arguments changed: two entries, return type first, old name",
       {file("a.h", {fun("f", "f_old", "int", "int x")})},
       {file("a.h", {fun("f", "f_new", "long", "long x")})},
       1,
       {{"a.h",
         {{"[Chg_fun]", "< f_old > return type change : [int] -> [long]"},
          {"[Chg_fun]", "< f_old > args change : (int) -> (long)"}}}}},
      {"a prototype whose text changed is one change of the same name, not a deletion and an addition",
       {file("a.h", {fun("int f(int x)")})},
       {file("a.h", {fun("int f(int x, const char *y)", "f", "int", "int x, const char *y")})},
       1,
       {{"a.h", {{"[Chg_fun]", "< f > args change : (int) -> (int,const char*)"}}}}},
      {"reordered fields: the whole-list entry then the bare detail line",
       {file("a.h", {}, {{"struct:p", {"x", "y"}}})},
       {file("a.h", {}, {{"struct:p", {"y", "x"}}})},
       2,
       {{"a.h", {{"[Chg_struct]", "<struct:p> \t [[x y]] -> [[y x]]"}, {"[Chg_struct]", "<struct:p> below"}}}}},
      {"added field: one two-line detail entry",
       {file("a.h", {}, {{"struct:p", {"x"}}})},
       {file("a.h", {}, {{"struct:p", {"x", "z"}}})},
       2,
       {{"a.h", {{"[Chg_struct]", "<struct:p> below\n\t\tadd [z]"}}}}},
      {"a field stored with a trailing blank is deleted and added, trimmed",
       {file("a.h", {}, {{"struct:p", {"x ", "y"}}})},
       {file("a.h", {}, {{"struct:p", {"x ", "z"}}})},
       2,
       {{"a.h", {{"[Chg_struct]", "<struct:p> below\n\t\tdel [x]\n\t\tdel [y]\n\t\tadd [x]\n\t\tadd [z]"}}}}},
      {"aggregates added and deleted inside a matched file are quoted",
       {file("a.h", {}, {{"enum:e", {"A"}}})},
       {file("a.h", {}, {{"enum:f", {"B \"q\""}}})},
       2,
       {{"a.h", {{"[Del_struct]", "enum:e [[\"A\"]]"}, {"[Add_struct]", "enum:f [[\"B \\\"q\\\"\"]]"}}}}},
      {"a deleted function with an empty unique name leaves only its path",
       {file("a.h", {fun("")})},
       {file("b.h", {})},
       1,
       {{"a.h", {}}}},
      {"entry order of one file: fun deletions, additions, changes, then aggregates",
       {file("a.h", {fun("gone", "gone"), fun("kept", "kept", "int", "int")},
             {{"struct:gone", {"a"}}, {"struct:kept", {"a"}}})},
       {file("a.h", {fun("kept", "kept", "int", "long"), fun("new", "new")},
             {{"struct:kept", {"b"}}, {"struct:new", {"c"}}})},
       3,
       {{"a.h",
         {{"[Del_fun]", "gone"},
          {"[Add_fun]", "new"},
          {"[Chg_fun]", "< kept > args change : (int) -> (long)"},
          {"[Del_struct]", "struct:gone [[\"a\"]]"},
          {"[Add_struct]", "struct:new [[\"c\"]]"},
          {"[Chg_struct]", "<struct:kept> below\n\t\tdel [a]\n\t\tadd [b]"}}}}},
  };
  // Each case starts from an empty map and tags failures with its description.
  for (const CompareCase& c : cases) {
    ApiChangeMap changes;
    EXPECT_EQ(compareFileInfo(changes, c.oldFiles, c.newFiles, kNoExports), c.indicator) << c.what;
    EXPECT_EQ(flatten(changes), c.entries) << c.what;
  }
}

// Functions found again by name: only a change of the normalised types is a change.
TEST(ApiCompare, MatchedByNameJudgedByType) {
  // With this macro record in the file, the expectations show a visibility macro dropped from the
  // return type changing nothing, an added deprecation macro giving a Dep_fun entry, and a switch
  // between two visibility macros giving a Pub_fun entry.
  const Record annotations{"macro",
                           {"ZSTDLIB_API", "CURL_EXTERN", "CURL_TEMP_PRINTF(a,b)", "ZSTD_DEPRECATED(message)",
                            "LZ4LIB_STATIC_API", "LZ4LIB_API"}};
  const auto withMacros = [&](const std::string& path, std::vector<Function> functions) {
    return file(path, std::move(functions), {annotations});
  };
  // In these cases parameter names, comments and spacing do not count, only types do; a function
  // found under another header is matched there, and overloads pair one to one, so int a pairs
  // with int b while the rest stay separate deletions and additions.
  const std::vector<CompareCase> cases = {
      {"parameter renamed, spacing, visibility macro and comment: nothing",
       {withMacros("zstd.h", {fun("ZSTDLIB_API unsigned ZSTD_isError(size_t code)", "ZSTD_isError",
                                  "ZSTDLIB_API unsigned", "size_t code")})},
       {withMacros("zstd.h", {fun("unsigned  ZSTD_isError(size_t /* the code */ result)", "ZSTD_isError", "unsigned",
                                  "size_t /* the code */ result")})},
       0,
       {}},
      {"an attribute macro on the next line leaves the declaration line without its semicolon: nothing",
       {withMacros("curl/mprintf.h", {fun("CURL_EXTERN int curl_mprintf(const char * format,...)", "curl_mprintf",
                                          "CURL_EXTERN int", "const char * format,...")})},
       {withMacros("curl/mprintf.h", {fun("CURL_EXTERN int curl_mprintf(const char *format, ...)", "curl_mprintf",
                                          "CURL_EXTERN int", "const char * format,...")})},
       0,
       {}},
      {"const added to a pointer parameter is a change",
       {file("curl/urlapi.h", {fun("CURLU * curl_url_dup(CURLU * in)", "curl_url_dup", "CURLU *", "CURLU * in")})},
       {file("curl/urlapi.h",
             {fun("CURLU * curl_url_dup(const CURLU * in)", "curl_url_dup", "CURLU *", "const CURLU * in")})},
       1,
       {{"curl/urlapi.h", {{"[Chg_fun]", "< curl_url_dup > args change : (CURLU*) -> (const CURLU*)"}}}}},
      {"function pointer and array parameters lose only their names",
       {file("a.h", {fun("int f(void (* cb)(int a),int v[4])", "f", "int", "void (* cb)(int a),int v[4]")})},
       {file("a.h", {fun("int f(void (*done)(int), int values[4])", "f", "int", "void (*done)(int),int values[4]")})},
       0,
       {}},
      {"moved to another header: nothing; moved and changed: one change under the new path",
       {file("zstd.h", {fun("int ZSTD_getErrorCode(size_t r)", "ZSTD_getErrorCode", "int", "size_t r"),
                        fun("int g(int a)", "g", "int", "int a")})},
       {file("zstd_errors.h", {fun("int ZSTD_getErrorCode(size_t code)", "ZSTD_getErrorCode", "int", "size_t code"),
                               fun("long g(int a)", "g", "long", "int a")})},
       1,
       {{"zstd_errors.h", {{"[Chg_fun]", "< g > return type change : [int] -> [long]"}}}}},
      {"overloads match one to one: the alike pair, then two left on each side stay deleted and added",
       {file("a.hpp",
             {fun("int n::f(int a)", "n::f", "int", "int a"), fun("int n::f(double a)", "n::f", "int", "double a"),
              fun("int n::f(char a)", "n::f", "int", "char a")})},
       {file("a.hpp", {fun("int n::f(int b)", "n::f", "int", "int b"), fun("int n::f(long a)", "n::f", "int", "long a"),
                       fun("int n::f(short a)", "n::f", "int", "short a")})},
       1,
       {{"a.hpp",
         {{"[Del_fun]", "int n::f(double a)"},
          {"[Del_fun]", "int n::f(char a)"},
          {"[Add_fun]", "int n::f(long a)"},
          {"[Add_fun]", "int n::f(short a)"}}}}},
      {"deprecation and visibility promotion are entries of their own",
       {withMacros("a.h", {fun("ZSTDLIB_API size_t ZSTD_c(int x)", "ZSTD_c", "ZSTDLIB_API size_t", "int x"),
                           fun("LZ4LIB_STATIC_API void LZ4_a(int x)", "LZ4_a", "LZ4LIB_STATIC_API void", "int x")})},
       {withMacros("a.h",
                   {fun(" ZSTD_c(int x)", "ZSTD_c", "ZSTD_DEPRECATED(\"use ZSTD_d\") ZSTDLIB_API size_t", "int x"),
                    fun("LZ4LIB_API void LZ4_a(int y)", "LZ4_a", "LZ4LIB_API void", "int y")})},
       1,
       {{"a.h",
         {{"[Dep_fun]", "< ZSTD_c > deprecated"},
          {"[Pub_fun]", "< LZ4_a > visibility change : [LZ4LIB_STATIC_API] -> [LZ4LIB_API]"}}}}},
  };
  for (const CompareCase& c : cases) {
    ApiChangeMap changes;
    EXPECT_EQ(compareFileInfo(changes, c.oldFiles, c.newFiles, kNoExports), c.indicator) << c.what;
    EXPECT_EQ(flatten(changes), c.entries) << c.what;
  }
}

TEST(ApiCompare, EachVersionFlagsItsEntriesByItsOwnExportHeaders) {
  // lz4file.h: in both trees, installed by the new version only.
  const std::vector<HeaderApi> oldFiles = {file("lz4.h", {fun("int old_only(int x)", "old_only")}),
                                           file("lz4file.h", {fun("int lz4_read(int x)", "lz4_read")}),
                                           file("src/b.h", {fun("g", "g")})};
  const std::vector<HeaderApi> newFiles = {
      file("lz4.h", {}), file("lz4file.h", {fun("int lz4_read(int x)", "lz4_read")}), file("src/b.h", {})};
  // Runs the same two trees with the given export headers, old side first, then new side.
  const auto entries = [&](const ExportHeaders& exports) {
    ApiChangeMap changes;
    compareFileInfo(changes, oldFiles, newFiles, exports);
    return flatten(changes);
  };
  // old_only leaves a header the old side exports, so its deletion is an export one; lz4_read is
  // unchanged but lz4file.h is exported only by the new side, so it counts as an export addition;
  // src/b.h is exported by neither and stays plain.
  EXPECT_EQ(entries({{"lz4.h"}, {"lz4.h", "lz4file.h"}}),
            (Expected{{"lz4.h", {{"[Del_export_fun]", "int old_only(int x)"}}},
                      {"lz4file.h", {{"[Add_export_fun]", "int lz4_read(int x)"}}},
                      {"src/b.h", {{"[Del_fun]", "g"}}}}));
  // Swapping the export lists turns lz4_read into an export deletion.
  EXPECT_EQ(entries({{"lz4.h", "lz4file.h"}, {"lz4.h"}}).at("lz4file.h"),
            (Entries{{"[Del_export_fun]", "int lz4_read(int x)"}}));
  // An empty entry or "." counts every path; an entry is a beginning of the path, blanks trimmed.
  EXPECT_EQ(entries({{""}, {""}}).at("src/b.h"), (Entries{{"[Del_export_fun]", "g"}}));
  EXPECT_EQ(entries({{"."}, {"."}}).at("src/b.h"), (Entries{{"[Del_export_fun]", "g"}}));
  // The blank-padded prefix "src/" matches src/b.h on the old side, where its deletion is judged.
  EXPECT_EQ(entries({{" src/ "}, {}}).at("src/b.h"), (Entries{{"[Del_export_fun]", "g"}}));
}

TEST(ApiCompare, DocumentsFromFiles) {
  auto directory = platform::TemporaryDirectory::create("/tmp/api_compare_testXXXXXX");
  ASSERT_TRUE(directory);
  const std::string oldPath = directory->path() + "/old.json";
  const std::string newPath = directory->path() + "/new.json";
  // Each document line is one header as JSON; a null Functions or Records list reads as empty.
  std::ofstream(oldPath)
      << R"j({"Filepath":"a.h","Functions":[{"Uniquefunname":"int f(void)","Funname":"f","Returntype":"int","Args":"void"}],"Records":null})j"
      << "\n";
  std::ofstream(newPath) << R"j({"Filepath":"a.h","Functions":null,"Records":[{"Name":"macro","Fields":["A"]}]})j"
                         << "\n";

  auto [indicator, changes] = doApiCompare(oldPath, newPath, kNoExports);
  // The old side's only function is deleted and the new side's macro record added, so the
  // indicator is 3, functions and aggregates both.
  EXPECT_EQ(indicator, 3);
  EXPECT_EQ(flatten(changes), (Expected{{"a.h", {{"[Del_fun]", "int f(void)"}, {"[Add_struct]", "macro [[\"A\"]]"}}}}));

  // A missing document is an empty side, not "no change".
  std::tie(indicator, changes) = doApiCompare(directory->path() + "/missing.json", newPath, kNoExports);
  // With the old side empty, only the new record is an addition, giving 2.
  EXPECT_EQ(indicator, 2);
  // An empty path on either side gives -1, unlike a missing file.
  EXPECT_EQ(doApiCompare("", newPath, kNoExports).first, -1);
  EXPECT_EQ(doApiCompare(oldPath, "", kNoExports).first, -1);
}

}  // namespace
