/*
 * Tests how the declarations of public headers and the exported symbols of each library, old and
 * new, join into one verdict line per name and library. judgeJoined takes the two declaration maps
 * and the JoinedLibrary entries, formatJoinedLine renders a line, and isJoinedBreak marks a break.
 * The inputs come from publicDeclarations over tagged header APIs, externVariables over header
 * tokens, and joinedLibraries over compared libraries, while abidiffChangedNames reads changed
 * names from an abidiff report.
 */
#include "surfscan/joined_verdict.h"

#include <gtest/gtest.h>

#include "surfscan/abi_compare.h"
#include "surfscan/joined_check.h"

namespace {

// One name, one library: every combination of declared and exported.
TEST(JoinedVerdict, DeclarationAndSymbolInEachVersionGiveTheVerdict) {
  // A name declared in both versions and exported before but not after is Binary_removed even with
  // a changed prototype. One exported only after is Added; otherwise a changed prototype gives
  // Changed and an unchanged one no line. Declared only after, it is Added, Newly_public or
  // Declared_not_exported by its export. Declared only before, it is Source_only_removed while
  // still exported, else Removed.
  const struct {
    bool declaredOld, declaredNew, exportedOld, exportedNew;
    bool prototypeChanged;
    const char* verdict;  // empty: no line
  } cases[] = {
      {false, true, false, true, false, "Added"},
      {false, true, false, false, false, "Declared_not_exported"},
      {false, true, true, true, false, "Newly_public"},
      {false, true, true, false, false, "Declared_not_exported"},
      {true, false, true, false, false, "Removed"},
      {true, false, false, false, false, "Removed"},
      {true, false, true, true, false, "Source_only_removed"},
      {true, false, false, true, false, "Source_only_removed"},
      {true, true, true, false, false, "Binary_removed"},
      {true, true, true, false, true, "Binary_removed"},
      {true, true, false, true, false, "Added"},
      {true, true, true, true, true, "Changed"},
      {true, true, false, false, true, "Changed"},
      {true, true, true, true, false, ""},
      {true, true, false, false, false, ""},
  };
  for (const auto& c : cases) {
    PublicDeclarations before;
    PublicDeclarations after;
    if (c.declaredOld) {
      before["f"] = "int f(int)";
    }
    if (c.declaredNew) {
      after["f"] = c.prototypeChanged ? "long f(long)" : "int f(int)";
    }
    // Fields in order: old and new soname, old and new exported names, whether types were checked,
    // and the names whose types changed.
    JoinedLibrary library{"libx.so.1", "libx.so.1", {}, {}, false, {}};
    if (c.exportedOld) {
      library.oldSymbols.insert("f");
    }
    if (c.exportedNew) {
      library.newSymbols.insert("f");
    }
    const std::vector<JoinedLine> lines = judgeJoined(before, after, {library});
    SCOPED_TRACE(testing::Message() << c.declaredOld << c.declaredNew << c.exportedOld << c.exportedNew
                                    << c.prototypeChanged);
    if (std::string(c.verdict).empty()) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].verdict, c.verdict);
    // A name exported in neither version is judged against no library and shows "-".
    EXPECT_EQ(lines[0].library, c.exportedOld || c.exportedNew ? "libx.so.1" : "-");
  }
}

TEST(JoinedVerdict, EachLibraryThatExportsTheNameIsJudgedOnItsOwn) {
  const PublicDeclarations both = {{"crc", "unsigned crc(const char*)"}};
  JoinedLibrary core{"libz.so.1", "libz.so.1", {"crc", "inflate"}, {"inflate"}, false, {}};
  JoinedLibrary zip{"libminizip.so.1", "libminizip.so.1", {"unzOpen"}, {"unzOpen", "crc"}, false, {}};
  // crc is declared in both versions but moves from libz to libminizip, so each library gives its
  // own line. It is Binary_removed, a break, where it left, and Added, no break, where it arrived.
  const std::vector<JoinedLine> lines = judgeJoined(both, both, {core, zip});
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(formatJoinedLine(lines[0]), "[Added] : crc (libminizip.so.1) unsigned crc(const char*)");
  EXPECT_EQ(formatJoinedLine(lines[1]), "[Binary_removed] : crc (libz.so.1) unsigned crc(const char*)");
  EXPECT_TRUE(isJoinedBreak(lines[1]));
  EXPECT_FALSE(isJoinedBreak(lines[0]));
}

TEST(JoinedVerdict, ChangedSaysWhatTheDebugInformationTells) {
  const PublicDeclarations before = {{"f", "int f(int)"}, {"g", "int g(int)"}, {"h", "int h(int)"}};
  const PublicDeclarations after = {{"f", "long f(long)"}, {"g", "int g(long)"}, {"h", "int h(char)"}};
  const JoinedLibrary checked{"liba.so.1", "liba.so.2", {"f", "g"}, {"f", "g"}, true, {"f"}};
  const JoinedLibrary unchecked{"libb.so.3", "libb.so.3", {"h"}, {"h"}, false, {"h"}};
  // A Changed line's ABI note comes from its library: with types checked, a name in the changed
  // set reads type changed and any other reads type unchanged. Without checked types it reads no
  // debug information, even for a listed name. Two sonames show as old -> new, one soname once.
  const std::vector<JoinedLine> lines = judgeJoined(before, after, {checked, unchecked});
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(formatJoinedLine(lines[0]),
            "[Changed] : f (liba.so.1 -> liba.so.2) int f(int) -> long f(long); ABI: type changed");
  EXPECT_EQ(formatJoinedLine(lines[1]),
            "[Changed] : g (liba.so.1 -> liba.so.2) int g(int) -> int g(long); ABI: type unchanged");
  EXPECT_EQ(formatJoinedLine(lines[2]),
            "[Changed] : h (libb.so.3) int h(int) -> int h(char); ABI: no debug information");
}

TEST(JoinedVerdict, RemovedBreaksOnlyWhereTheSonameStayed) {
  const PublicDeclarations before = {{"f", "int f(void)"}, {"g", "int g(void)"}, {"h", "int h(void)"}};
  const JoinedLibrary bumped{"liba.so.1", "liba.so.2", {"f"}, {}, false, {}};
  const JoinedLibrary kept{"libb.so.1", "libb.so.1", {"g"}, {}, false, {}};
  // A removal breaks only where the library kept its soname. f left liba across its bump from
  // .so.1 to .so.2 and is no break; g left libb under the same soname and is one.
  const std::vector<JoinedLine> lines = judgeJoined(before, {}, {bumped, kept});
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0].name + lines[0].verdict, "fRemoved");
  EXPECT_FALSE(isJoinedBreak(lines[0]));
  EXPECT_TRUE(isJoinedBreak(lines[1]));
  EXPECT_EQ(lines[2].library, "-");  // never exported: a source change only
  EXPECT_FALSE(isJoinedBreak(lines[2]));
}

TEST(JoinedVerdict, AbidiffReportNamesTheChangedTypes) {
  const std::string report =
      "Functions changes summary: 1 Removed, 1 Changed, 0 Added function\n"
      "  [D] 'function int gone()'    {gone}\n"
      "  [C] 'function int resize(int)' at corge.c:9:1 has some indirect sub-type changes:\n"
      "    parameter 1 of type 'int' changed:\n"
      "  [C] 'function void (*)(int) handler_for(const char*)' at a.c:3:1 has sub-type changes:\n"
      "  [C] 'int counter' was changed to 'long int counter' at a.c:1:1:\n"
      "  [C] 'char table[16]' was changed to 'char table[32]' at a.c:2:1:\n";
  // Each [C] line gives the name it quotes: for a function, the name before its parameter list,
  // even after a function pointer return type; for a variable, the first quoted name, array bounds
  // left off. The [D] line and the indented detail lines give none.
  EXPECT_EQ(abidiffChangedNames(report), (std::set<std::string>{"counter", "resize", "table", "handler_for"}));
}

TEST(JoinedVerdict, PublicDeclarationsComeFromExportHeadersWithoutStaticFunctions) {
  const std::vector<HeaderApi> files = {
      {"include/a.h",
       {{"int open_it(const char *path)", "open_it", "int", "const char *path"},
        {"static inline int twice(int v)", "twice", "int", "int v"},
        {"void Engine::run()", "Engine::run", "void", ""},
        // What the tag generator makes of function pointer members written
        // `int CALLBACK(free)(void *)` and `char * CALLBACK(dup)(const char *s);`.
        {"int CALLBACK(free)", "CALLBACK", "int", "free"},
        {"char * CALLBACK(dup)(const char *s);(dup)", "char * CALLBACK(dup)(const char *s);(dup)", "char *", "dup"},
        {"int MACRO_NAMED(void)", "MACRO_NAMED", "int", "void"}},
       {}},
      {"src/private.h", {{"int hidden(void)", "hidden", "int", "void"}}, {}},
  };
  const auto isStatic = [](const std::string&, const std::string& name) { return name == "twice"; };
  // Only headers under the listed include directory count, and functions isStatic names are
  // dropped. Parameter names go and a lone void list is emptied, as in open_it and MACRO_NAMED,
  // while Engine::run and both CALLBACK entries give nothing.
  EXPECT_EQ(publicDeclarations(files, {"include"}, {"CALLBACK", "MACRO_NAMED"}, isStatic),
            (PublicDeclarations{{"MACRO_NAMED", "int MACRO_NAMED()"}, {"open_it", "int open_it(const char*)"}}));
}

TEST(JoinedVerdict, ExternVariablesOfAHeader) {
  const std::string header =
      "#define FOO_EXTERN extern \\\n"
      "  int fake_after_continuation;\n"
      "#ifdef __cplusplus\n"
      "extern \"C\" {\n"
      "#endif\n"
      "/* extern int in_comment; */\n"
      "extern const int foo_revision;\n"
      "extern char foo_names[16];\n"
      "extern int first, second;\n"
      "extern void (*foo_hook)(int);\n"
      "extern struct foo_state foo_default_state;\n"
      "struct foo_opts { int level; };\n"
      "static inline int foo_twice(int v) { extern int inner; return 2 * v; }\n"
      "int foo_count(void);\n"
      "#ifdef __cplusplus\n"
      "}\n"
      "#endif\n";
  // Only file-scope extern declarations of one object count, kept as tokens joined by spaces. The
  // continued #define, the comment, the two-name declaration, the function pointer and the extern
  // inside a function body give nothing; the extern "C" block hides nothing.
  EXPECT_EQ(externVariables(headerTokens(header)),
            (PublicDeclarations{{"foo_default_state", "struct foo_state foo_default_state"},
                                {"foo_names", "char foo_names [ 16 ]"},
                                {"foo_revision", "const int foo_revision"}}));
}

TEST(JoinedVerdict, LibrariesOfOneSonameAreOneLibrary) {
  const auto symbols = [](std::initializer_list<const char*> names) {
    std::vector<ElfSymbol> list;
    for (const char* name : names) {
      list.push_back({name, "ZLIB_1.2", true, SymbolKind::Function});
    }
    list.push_back({"private_one", "GLIBC_PRIVATE", true, SymbolKind::Function});
    return list;
  };
  // zlib1g and lib32z1 both hold a libz.so.1; only the native one has debug information.
  const std::vector<ComparedLibrary> compared = {
      {"libz.so.1", "libz.so.1", symbols({"inflate", "gone"}), symbols({"inflate"}), true,
       "  [C] 'function int inflate(z_streamp, int)' at inflate.c:1:1 has some sub-type changes:\n"},
      {"libz.so.1", "libz.so.1", symbols({"inflate", "gone"}), symbols({"inflate", "extra"}), false, ""},
  };
  // Both entries share the soname pair and join into one with their symbol sets united, so extra
  // appears and the GLIBC_PRIVATE symbols are left out. Types count as unchecked here, since the
  // second entry lacks debug information.
  const std::vector<JoinedLibrary> libraries = joinedLibraries(compared);
  ASSERT_EQ(libraries.size(), 1U);
  EXPECT_EQ(libraries[0].oldSymbols, (std::set<std::string>{"gone", "inflate"}));
  EXPECT_EQ(libraries[0].newSymbols, (std::set<std::string>{"extra", "inflate"}));
  EXPECT_FALSE(libraries[0].typesChecked);
}

}  // namespace
