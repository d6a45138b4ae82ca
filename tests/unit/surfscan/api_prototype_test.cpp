// Prototypes as users see them: the normalisation rule of the comparison.
#include "surfscan/api_prototype.h"

#include <gtest/gtest.h>

namespace {

// The cases below show the rule. Listed macros are dropped from return types, a '*' is joined to
// its type without a space, and parameter names and default values (= 3) are dropped. A trailing
// const goes to qualifiers. A deprecation marker, either a macro from the set or a deprecated
// attribute, makes isDeprecated true.
TEST(ApiPrototype, NormalisedTypes) {
  const std::set<std::string> macros = {"XMLPUBFUN",  "XMLCALL",           "ZEXTERN",          "ZEXPORT",
                                        "SQLITE_API", "SQLITE_DEPRECATED", "LZ4LIB_STATIC_API"};
  struct Case {
    Function function;
    const char* returnType;
    std::vector<std::string> parameters;
    const char* qualifiers;
    bool deprecated;
  };
  // Each case pairs a Function (unique name, name, return type, arguments) with the expected
  // return type, parameter types, qualifiers and deprecation.
  const Case cases[] = {
      {{"XMLPUBFUN const xmlChar * XMLCALL xmlStrdup (const xmlChar *cur)", "xmlStrdup",
        "XMLPUBFUN const xmlChar * XMLCALL", "const xmlChar * cur"},
       "const xmlChar*",
       {"const xmlChar*"},
       "",
       false},
      {{"ZEXTERN int ZEXPORT deflate(z_streamp strm,int flush)", "deflate", "ZEXTERN int ZEXPORT",
        "z_streamp strm,int flush"},
       "int",
       {"z_streamp", "int"},
       "",
       false},
      {{"SQLITE_API SQLITE_DEPRECATED int sqlite3_expired(sqlite3_stmt *)", "sqlite3_expired",
        "SQLITE_API SQLITE_DEPRECATED int", "sqlite3_stmt *"},
       "int",
       {"sqlite3_stmt*"},
       "",
       true},
      // No type reference: the return type comes from the text before the name.
      {{"static inline __attribute__((deprecated(\"x\"))) unsigned long h(void)", "h", "", "void"},
       "unsigned long",
       {},
       "",
       true},
      {{"int f(struct s, const T, unsigned x, char *const argv[], ...)", "f", "int",
        "struct s,const T,unsigned x,char * const argv[],..."},
       "int",
       {"struct s", "const T", "unsigned", "char*const[]", "..."},
       "",
       false},
      {{"bool ns::Engine::running() const", "ns::Engine::running", "bool", ""}, "bool", {}, "const", false},
      {{"void g(int (*cb)(void *data), int n = 3)", "g", "void", "int (* cb)(void * data),int n = 3"},
       "void",
       {"int(*)(void*)", "int"},
       "",
       false},
  };
  for (const Case& c : cases) {
    const Prototype prototype = normalisePrototype(c.function, macros);
    EXPECT_EQ(prototype.returnType, c.returnType) << c.function.Uniquefunname;
    EXPECT_EQ(prototype.parameters, c.parameters) << c.function.Uniquefunname;
    EXPECT_EQ(prototype.qualifiers, c.qualifiers) << c.function.Uniquefunname;
    EXPECT_EQ(isDeprecated(prototype), c.deprecated) << c.function.Uniquefunname;
  }
  // The return type loses LZ4LIB_STATIC_API like any listed macro, but staticVisibility still
  // reports that macro for the prototype.
  const Prototype limited =
      normalisePrototype({"LZ4LIB_STATIC_API int a(void)", "a", "LZ4LIB_STATIC_API int", "void"}, macros);
  EXPECT_EQ(staticVisibility(limited), "LZ4LIB_STATIC_API");
}

// Only records named "macro" are used, and each field is cut at '(' ("MAX(a,b)" gives "MAX"). The
// struct record adds nothing. The names of both files merge into one sorted set.
TEST(ApiPrototype, MacroNamesFromTheDocuments) {
  const std::vector<HeaderApi> files = {{"a.h", {}, {{"macro", {"MAX(a,b)", "API"}}, {"struct:s", {"int s::x"}}}},
                                        {"b.h", {}, {{"macro", {"OTHER"}}}}};
  EXPECT_EQ(macroNames(files), (std::set<std::string>{"API", "MAX", "OTHER"}));
}

}  // namespace
