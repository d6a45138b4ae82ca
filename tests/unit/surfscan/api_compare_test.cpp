// Comparison of two API documents: old/new files in, indicator and entries out.
#include "surfscan/api_compare.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/temporary_directory.h"
#include "surfscan/export_headers.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // flag, data
using Expected = std::map<std::string, Entries>;

Function fun(const std::string& unique, const std::string& name = "f", const std::string& ret = "int",
             const std::string& args = "int x") {
  return Function{unique, name, ret, args};
}

HeaderApi file(const std::string& path, std::vector<Function> functions, std::vector<Record> records = {}) {
  return HeaderApi{path, std::move(functions), std::move(records)};
}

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
  int indicator;
  Expected entries;
};

class ApiCompare : public ::testing::Test {
protected:
  void TearDown() override { clearExportHeaders(); }
};

TEST_F(ApiCompare, Table) {
  const HeaderApi both = file("a.h", {fun("int f(int x)")}, {{"struct:p", {"int p::x"}}});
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
          {"[Chg_fun]", "< f_old > args change : (int x) -> (long x)"}}}}},
      {"renamed unique name: deletion then addition",
       {file("a.h", {fun("int f(int x)")})},
       {file("a.h", {fun("int f(int x, int y)")})},
       1,
       {{"a.h", {{"[Del_fun]", "int f(int x)"}, {"[Add_fun]", "int f(int x, int y)"}}}}},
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
       {file("a.h", {fun("gone"), fun("kept", "kept", "int", "")}, {{"struct:gone", {"a"}}, {"struct:kept", {"a"}}})},
       {file("a.h", {fun("kept", "kept", "int", "void"), fun("new")}, {{"struct:kept", {"b"}}, {"struct:new", {"c"}}})},
       3,
       {{"a.h",
         {{"[Del_fun]", "gone"},
          {"[Add_fun]", "new"},
          {"[Chg_fun]", "< kept > args change : () -> (void)"},
          {"[Del_struct]", "struct:gone [[\"a\"]]"},
          {"[Add_struct]", "struct:new [[\"c\"]]"},
          {"[Chg_struct]", "<struct:kept> below\n\t\tdel [a]\n\t\tadd [b]"}}}}},
  };
  for (const CompareCase& c : cases) {
    ApiChangeMap changes;
    EXPECT_EQ(compareFileInfo(changes, c.oldFiles, c.newFiles), c.indicator) << c.what;
    EXPECT_EQ(flatten(changes), c.entries) << c.what;
  }
}

TEST_F(ApiCompare, ExportFlagsFollowTheExportHeaderList) {
  const std::vector<HeaderApi> oldFiles = {file("include/a.h", {fun("int f(int x)")}), file("src/b.h", {fun("g")})};
  const std::vector<HeaderApi> newFiles = {file("include/a.h", {}), file("src/b.h", {})};
  const auto flags = [&] {
    ApiChangeMap changes;
    compareFileInfo(changes, oldFiles, newFiles);
    return std::make_pair(changes["include/a.h"].at(0).Flag, changes["src/b.h"].at(0).Flag);
  };
  EXPECT_EQ(flags(), std::make_pair(std::string("[Del_fun]"), std::string("[Del_fun]"))) << "absent list";
  setExportHeaders({" include/ "});
  EXPECT_EQ(flags(), std::make_pair(std::string("[Del_export_fun]"), std::string("[Del_fun]")));
  setExportHeaders({""});
  EXPECT_EQ(flags(), std::make_pair(std::string("[Del_export_fun]"), std::string("[Del_export_fun]")));
  setExportHeaders({"."});
  EXPECT_EQ(flags().second, "[Del_export_fun]");
  setExportHeaders({"include/a.h"});
  EXPECT_EQ(flags(), std::make_pair(std::string("[Del_export_fun]"), std::string("[Del_fun]")));
}

TEST_F(ApiCompare, DocumentsFromFiles) {
  auto directory = platform::TemporaryDirectory::create("/tmp/api_compare_testXXXXXX");
  ASSERT_TRUE(directory);
  const std::string oldPath = directory->path() + "/old.json";
  const std::string newPath = directory->path() + "/new.json";
  std::ofstream(oldPath)
      << R"j({"Filepath":"a.h","Functions":[{"Uniquefunname":"int f(void)","Funname":"f","Returntype":"int","Args":"void"}],"Records":null})j"
      << "\n";
  std::ofstream(newPath) << R"j({"Filepath":"a.h","Functions":null,"Records":[{"Name":"macro","Fields":["A"]}]})j"
                         << "\n";

  auto [indicator, changes] = doApiCompare(oldPath, newPath);
  EXPECT_EQ(indicator, 3);
  EXPECT_EQ(flatten(changes), (Expected{{"a.h", {{"[Del_fun]", "int f(void)"}, {"[Add_struct]", "macro [[\"A\"]]"}}}}));

  // A missing document is an empty side, not "no change".
  std::tie(indicator, changes) = doApiCompare(directory->path() + "/missing.json", newPath);
  EXPECT_EQ(indicator, 2);
  EXPECT_EQ(doApiCompare("", newPath).first, -1);
  EXPECT_EQ(doApiCompare(oldPath, "").first, -1);
}

}  // namespace
