// Record rules: tag lines as the tag generator writes them, in; functions and
// records, out.
#include "surfscan/api_records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "surfscan/tag_generator.h"

namespace {

// Decodes each line on its own. An undecodable line still yields a tag, which later stages must
// drop, as the "not json" case shows.
std::vector<CTagsStruct> tagsOf(const std::vector<std::string>& lines) {
  std::vector<CTagsStruct> tags;
  for (const std::string& line : lines) {
    tags.push_back(decodeCTag(line));
  }
  return tags;
}

// Collects the Uniquefunname of each function in order, so a comparison also checks order.
std::vector<std::string> uniqueNames(const std::vector<Function>& functions) {
  std::vector<std::string> names;
  for (const Function& function : functions) {
    names.push_back(function.Uniquefunname);
  }
  return names;
}

// what labels a failure. tagLines are the tag generator's JSON lines. uniqueNames and records are
// the expected output, in order.
struct RecordCase {
  const char* what;
  std::vector<std::string> tagLines;
  PolicyType language;
  std::vector<std::string> uniqueNames;
  std::vector<Record> records;
};

// Compares names and fields position by position, so the order of records and of their fields both
// matter.
bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Name != b[i].Name || a[i].Fields != b[i].Fields) {
      return false;
    }
  }
  return true;
}

// Renders records for a failure message. Each field is quoted, so an empty field shows as ''.
std::string show(const std::vector<Record>& records) {
  std::string text;
  for (const Record& record : records) {
    text += record.Name + "{";
    for (const std::string& field : record.Fields) {
      text += "'" + field + "' ";
    }
    text += "} ";
  }
  return text;
}

TEST(ApiRecords, RulesOverRealTagLines) {
  // Worked examples from the table. Type "int", name "f" and signature "(int x)" give "int f(int
  // x)". "typename:std::string" is cut at its second colon, giving "std". Member "x", which lacks
  // "point::", is dropped. The unqualified Go const "Max" is dropped. Go "Put", whose pattern ends
  // at "(", is rebuilt with its type appended directly, as "func Put(x int)error".
  const std::vector<RecordCase> cases = {
      {"prototype rebuilt from type, name and signature",
       {R"j({"_type": "tag", "name": "f", "path": "./a.h", "pattern": "/^int f(int x);$/", "typeref": "typename:int", "kind": "prototype", "signature": "(int x)"})j"},
       PolicyCHeader,
       {"int f(int x)"},
       {}},
      {"definition whose line ends at its parameter list is taken verbatim",
       {R"j({"_type": "tag", "name": "g", "path": "./a.h", "pattern": "/^static inline int g(void)$/", "typeref": "typename:int", "kind": "function", "signature": "(void)"})j"},
       PolicyCHeader,
       {"static inline int g(void)"},
       {}},
      {"function without a signature dropped; prototype without one goes to the property rule",
       {R"j({"_type": "tag", "name": "h", "path": "./a.h", "pattern": "/^int h;$/", "kind": "function"})j",
        R"j({"_type": "tag", "name": "K::p", "path": "./a.h", "pattern": "/^\tint\tp;$/", "kind": "prototype", "scope": "K", "scopeKind": "class"})j"},
       PolicyCHeader,
       {},
       {{"class:K", {" int p"}}}},
      {"members: only qualified tags, anonymous scopes skipped, no colon gives an empty field",
       {R"j({"_type": "tag", "name": "point::x", "path": "./a.h", "pattern": "/^struct point { int x; };$/", "typeref": "typename:int", "kind": "member", "scope": "point", "scopeKind": "struct"})j",
        R"j({"_type": "tag", "name": "x", "path": "./a.h", "pattern": "/^struct point { int x; };$/", "typeref": "typename:int", "kind": "member", "scope": "point", "scopeKind": "struct"})j",
        R"j({"_type": "tag", "name": "__anon0b5b31f00108::v", "path": "./x.h", "pattern": "/^struct { int v; } anon_var;$/", "typeref": "typename:int", "kind": "member", "access": "public", "scope": "__anon0b5b31f00108", "scopeKind": "struct"})j",
        R"j({"_type": "tag", "name": "outer::nested", "path": "./x.h", "pattern": "/^struct outer { struct { int in; } nested; };$/", "typeref": "struct:outer::__anon0b5b31f00208", "kind": "member", "access": "public", "scope": "outer", "scopeKind": "struct"})j",
        R"j({"_type": "tag", "name": "s::p", "path": "./x.h", "kind": "member", "access": "public", "scope": "s", "scopeKind": "struct"})j"},
       PolicyCHeader,
       {},
       {{"struct:point", {"int point::x"}}, {"struct:outer", {"outer::nested"}}, {"struct:s", {""}}}},
      {"macros in tag order with their signatures; namespace likewise",
       {R"j({"_type": "tag", "name": "MAX", "path": "./a.h", "pattern": "/^#define MAX(/", "kind": "macro", "signature": "(a,b)"})j",
        R"j({"_type": "tag", "name": "ns", "path": "./a.h", "pattern": "/^namespace ns {$/", "kind": "namespace"})j",
        R"j({"_type": "tag", "name": "VERSION", "path": "./a.h", "pattern": "/^#define VERSION /", "kind": "macro"})j"},
       PolicyCHeader,
       {},
       {{"macro", {"MAX(a,b)", "VERSION"}}, {"namespace", {"ns"}}}},
      {"enumerators of a named enum kept, of an anonymous one dropped",
       {R"j({"_type": "tag", "name": "ANON_A", "path": "./a.h", "pattern": "/^enum { ANON_A, ANON_B };$/", "kind": "enumerator", "access": "public", "scope": "__anon0909924f0103", "scopeKind": "enum"})j",
        R"j({"_type": "tag", "name": "RED", "path": "./a.h", "pattern": "/^enum color { RED, GREEN };$/", "kind": "enumerator", "access": "public", "scope": "color", "scopeKind": "enum"})j"},
       PolicyCHeader,
       {},
       {{"enum:color", {"RED"}}}},
      {"return type is cut at the second colon; C++ qualifiers follow the argument list",
       {R"j({"_type": "tag", "name": "h", "path": "./a.h", "pattern": "/^std::string h(std::vector<int> v);$/", "typeref": "typename:std::string", "kind": "prototype", "signature": "(std::vector<int> v)"})j",
        R"j({"_type": "tag", "name": "ns::Foo::get", "path": "./a.h", "pattern": "/^namespace ns { class Foo { public: int get() const; }; }$/", "typeref": "typename:int", "kind": "prototype", "access": "public", "signature": "() const", "scope": "ns::Foo", "scopeKind": "class"})j"},
       PolicyCHeader,
       {"std h(std::vector<int> v)", "int ns::Foo::get() const"},
       {}},
      {"a pattern cut at 96 characters keeps its closing slash",
       {R"j({"_type": "tag", "name": "long_one", "path": "./x.h", "pattern": "/^int long_one(int aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa, int bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb/", "typeref": "typename:int", "kind": "prototype", "signature": "(int a,int b)"})j"},
       PolicyCHeader,
       {"int long_one(int a,int b)"},
       {}},
      {"tags without a pattern or with a short signature are handled with an empty declaration",
       {R"j({"_type": "tag", "name": "nopat", "path": "./x.h", "typeref": "typename:int", "kind": "prototype", "signature": "(int)"})j",
        R"j({"_type": "tag", "name": "short", "path": "./x.h", "typeref": "typename:int", "kind": "function", "signature": "("})j",
        R"j({"_type": "tag", "name": "K::q", "path": "./x.h", "kind": "prototype", "scope": "K", "scopeKind": "class"})j"},
       PolicyCHeader,
       {"int nopat(int)", "int short()"},
       {{"class:K", {""}}}},
      {"function in an anonymous scope is named from its declaration line",
       {R"j({"_type": "tag", "name": "__anon12::cb", "path": "./a.h", "pattern": "/^struct { int (*cb)(int); } { x$/", "typeref": "typename:int", "kind": "prototype", "signature": "(int)"})j"},
       PolicyCHeader,
       {"int struct(int)"},
       {}},
      {"Go: body cut from the declaration, members, consts, vars and interfaces need qualified names",
       {R"j({"_type": "tag", "name": "Get", "path": "./p.go", "pattern": "/^func (p *Pool) Get(key string) (Item, error) {$/", "kind": "func", "signature": "(key string)"})j",
        R"j({"_type": "tag", "name": "Pool.size", "path": "./p.go", "pattern": "/^\tsize int$/", "typeref": "typename:int", "kind": "member", "scope": "Pool", "scopeKind": "struct"})j",
        R"j({"_type": "tag", "name": "pkg.Max", "path": "./p.go", "pattern": "/^const Max = 3$/", "kind": "const", "scope": "pkg"})j",
        R"j({"_type": "tag", "name": "Max", "path": "./p.go", "pattern": "/^const Max = 3$/", "kind": "const", "scope": "pkg"})j",
        R"j({"_type": "tag", "name": "pkg.V", "path": "./p.go", "pattern": "/^var V int$/", "kind": "var", "scope": "pkg"})j",
        R"j({"_type": "tag", "name": "pkg.Reader", "path": "./p.go", "pattern": "/^type Reader interface {$/", "kind": "interface", "scope": "pkg"})j",
        R"j({"_type": "tag", "name": "Put", "path": "./p.go", "pattern": "/^func Put(/", "typeref": "typename:error", "kind": "func", "signature": "(x int)"})j"},
       PolicyGo,
       {"func (p *Pool) Get(key string) (Item, error)", "func Put(x int)error"},
       {{"struct:Pool", {"Pool.size int"}},
        {"const:pkg", {"pkg.Max"}},
        {"var:pkg", {"pkg.V"}},
        {"interface", {"pkg.Reader"}}}},
      {"Go kinds mean nothing for C headers; other kinds and undecodable lines are dropped",
       {R"j({"_type": "tag", "name": "pkg.Max", "path": "./a.h", "kind": "const", "scope": "pkg"})j",
        R"j({"_type": "tag", "name": "point", "path": "./a.h", "pattern": "/^struct point {$/", "kind": "struct"})j",
        R"j({"_type": "tag", "name": "t", "path": "./a.h", "pattern": "/^typedef int t;$/", "kind": "typedef"})j",
        "not json",
        R"j({"_type": "ptag", "name": "JSON_OUTPUT_VERSION", "path": "0.0", "pattern": "in development"})j"},
       PolicyCHeader,
       {},
       {}},
  };
  // Each case runs the whole analysis on freshly decoded tags. The failure message names the case
  // and shows the records actually produced.
  for (const RecordCase& c : cases) {
    const auto [functions, records] = analyzeCtagsStruct(tagsOf(c.tagLines), c.language);
    EXPECT_EQ(uniqueNames(functions), c.uniqueNames) << c.what;
    EXPECT_TRUE(sameRecords(records, c.records)) << c.what << ": " << show(records);
  }
}

TEST(ApiRecords, FunctionMembersFromPrototype) {
  const CTagsStruct tag = decodeCTag(
      R"j({"_type": "tag", "name": "f", "pattern": "/^int f(int x);$/", "typeref": "typename:int", "kind": "prototype", "signature": "(int x)"})j");
  // From a prototype tag the four fields come out as the full rebuilt declaration, the bare name,
  // the type after "typename:" and the signature without its parentheses.
  const Function function = handleFunction(tag, PolicyCHeader);
  EXPECT_EQ(function.Uniquefunname, "int f(int x)");
  EXPECT_EQ(function.Funname, "f");
  EXPECT_EQ(function.Returntype, "int");
  EXPECT_EQ(function.Args, "int x");
  // Language 0 has no rebuild rule: the unique name stays empty.
  EXPECT_EQ(handleFunction(tag, PolicyCSource).Uniquefunname, "");
}

TEST(ApiRecords, TagMembersMatchWithoutRegardToCaseAndWrongTypesStayEmpty) {
  // Keys match regardless of case ("NAME", "Kind"). A member of the wrong type, here the number 3
  // for signature, is left empty.
  const CTagsStruct tag = decodeCTag(R"j({"NAME": "f", "Kind": "prototype", "signature": 3, "scopeKind": "class"})j");
  EXPECT_EQ(tag.Name, "f");
  EXPECT_EQ(tag.Kind, "prototype");
  EXPECT_EQ(tag.Signature, "");
  EXPECT_EQ(tag.ScopeKind, "class");
}

// Runs the real tag generator in a fresh directory on one header, then turns the tag file into a
// document line. The records come out as macro, struct:pair_t, struct:point, which is name order,
// although point is declared before pair_t in the header.
TEST(ApiRecords, GenerateHeaderJsonFromRealGenerator) {
  char directory[] = "/tmp/api_records_testXXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string header = std::string(directory) + "/a.h";
  const std::string tagFile = std::string(directory) + "/tags";
  std::ofstream(header) << "#define MAX(a,b) ((a)>(b)?(a):(b))\n"
                           "struct point { int x; int y; };\n"
                           "int f(int x);\n"
                           "std::vector<int> v(void);\n"
                           "struct pair_t { int a; };\n";
  // The generator runs in the directory on "./a.h", as in the tree walk, while generateHeaderJson
  // is given the path "a.h".
  ASSERT_TRUE(execCtags(directory, {"./a.h"}, tagFile));
  EXPECT_EQ(
      generateHeaderJson("a.h", tagFile, PolicyCHeader).value_or("<failed>"),
      R"j({"Filepath":"a.h","Functions":[{"Uniquefunname":"int f(int x)","Funname":"f","Returntype":"int","Args":"int x"},)j"
      R"j({"Uniquefunname":"std v(void)","Funname":"v","Returntype":"std","Args":"void"}],)j"
      R"j("Records":[{"Name":"macro","Fields":["MAX(a,b)"]},{"Name":"struct:pair_t","Fields":["int pair_t::a"]},)j"
      R"j({"Name":"struct:point","Fields":["int point::x","int point::y"]}]})j");
  // A file of other kinds only gets no line.
  std::ofstream(header, std::ios::trunc) << "typedef int t;\nint variable;\n";
  // The old tag file is removed first, so nothing from the first run is left in it.
  std::remove(tagFile.c_str());
  ASSERT_TRUE(execCtags(directory, {"./a.h"}, tagFile));
  // A header with only other kinds of tags succeeds with an empty string: there is a value, but no
  // line.
  EXPECT_EQ(generateHeaderJson("a.h", tagFile, PolicyCHeader).value_or("<failed>"), "");
  // A tag file that is missing or empty is nothing the generator wrote.
  EXPECT_FALSE(generateHeaderJson("a.h", std::string(directory) + "/missing", PolicyCHeader));
  std::ofstream(tagFile, std::ios::trunc).flush();
  // A missing tag file and an empty one both fail with no value, unlike the empty-string success
  // above.
  EXPECT_FALSE(generateHeaderJson("a.h", tagFile, PolicyCHeader));
  // Cleanup runs only if every ASSERT above passed. The directory is removed by rmdir after its
  // two files, since rmdir needs it empty.
  std::remove(tagFile.c_str());
  std::remove(header.c_str());
  rmdir(directory);
}

}  // namespace
