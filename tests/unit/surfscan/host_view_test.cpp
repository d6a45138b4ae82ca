// Headers as the host's compiler reads them: false branches out, field macros
// in, annotations before a declaration joined to it, line for line.
#include "surfscan/host_view.h"

#include <gtest/gtest.h>

namespace {

// Three groups of names: the host compiler's own macros, the values the installed headers give,
// and names the installed headers leave undefined. A compiler-reserved name missing from the first
// group, such as _WIN32, counts as undefined, while other unknown names stay undecided.
const HostMacros kHost{{{"__linux__", "1"}, {"__GNUC__", "12"}, {"__has_attribute", "\x01"}},
                       {{"LIBX_VERSION", "20914"}, {"LIBX_ICU", "1"}},
                       {"LIBX_ZLIB"}};

TEST(HostView, BranchesDecidedOnTheHost) {
  struct Case {
    const char* what;
    const char* text;
    const char* view;
  };
  const Case cases[] = {
      {"a compiler-reserved name the host lacks is undefined; its #else is kept",
       "#ifdef _WIN32\nint w(void);\n#else\nint p(void);\n#endif", "\n\n\nint p(void);\n"},
      {"host macros and installed headers' values decide #if and #elif",
       "#if defined(__linux__) && LIBX_VERSION >= 20900\nint a;\n#elif 1\nint b;\n#endif\n#ifndef LIBX_ICU\nint "
       "c;\n#endif",
       "\nint a;\n\n\n\n\n\n"},
      {"a name the installed headers leave off is undefined", "struct c {\n#ifdef LIBX_ZLIB\n  void *z;\n#endif\n};",
       "struct c {\n\n\n\n};"},
      {"a name left to the user, __cplusplus and function-like tests keep every branch",
       "#ifdef X_STATIC_LINKING_ONLY\nint s;\n#endif\n#ifdef __cplusplus\nint k;\n#endif\n#if "
       "__has_attribute(deprecated)\nint d;\n#else\nint e;\n#endif",
       "#ifdef X_STATIC_LINKING_ONLY\nint s;\n#endif\n#ifdef __cplusplus\nint k;\n#endif\n#if "
       "__has_attribute(deprecated)\nint d;\n#else\nint e;\n#endif"},
      {"a definition in a false branch counts for nothing; a guard is kept",
       "#ifndef G_H\n#define G_H\n#if 0\n#define OFF 1\n#endif\n#ifdef OFF\nint off;\n#endif\n#endif",
       "#ifndef G_H\n#define G_H\n\n\n\n#ifdef OFF\nint off;\n#endif\n#endif"},
      {"an undecided branch after false ones opens the group; one after it closes it",
       "struct s {\n#if defined(_WIN32)\n  int w;\n#elif defined(X_USER)\n  int u;\n#elif 1\n  int o;\n#else\n  int "
       "e;\n#endif\n};",
       "struct s {\n\n\n#if defined(X_USER)\n  int u;\n#elif 1\n  int o;\n\n\n#endif\n};"},
      {"nested field macros fill the aggregate, on the macro's line",
       "#define INNER int a; int b;\n#define FIELDS void *data; \\\n  INNER\nstruct s {\n  FIELDS\n};",
       "#define INNER int a; int b;\n#define FIELDS void *data; \\\n  INNER\nstruct s {\nvoid *data; int a; int "
       "b;\n};"},
      {"an annotation call alone on a line moves to the declaration it precedes, its message emptied",
       "#define DEPRECATED(m) __attribute__((deprecated(m)))\nDEPRECATED(\"use \\\"g\\\" (a longer message)\")"
       "\nAPI long f(int x);",
       "#define DEPRECATED(m) __attribute__((deprecated(m)))\n\nDEPRECATED(\"\") API long f(int x);"},
      {"lines of the declaration before its name's line join it too",
       "#define DEPRECATED(m) x\nDEPRECATED(\"m\")\nAPI\nunsigned long\ng(void);\nDEPRECATED(\"m\")\n\nlong h(void);",
       "#define DEPRECATED(m) x\n\n\n\nDEPRECATED(\"\") API unsigned long g(void);\nDEPRECATED(\"m\")\n\nlong "
       "h(void);"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostView(c.text, kHost), c.view) << c.what;
  }
}

TEST(HostView, MacrosAHeaderDefines) {
  // Of the header's definitions only ON, F and V_STATIC_API count: the guards V_H and V_STATIC_H
  // are left out, and V_API is only a default under its own #ifndef. WIN, defined under a branch
  // the host decides false, goes into the undefined set.
  const HeaderMacros macros = definedMacros(
      "#ifdef __cplusplus\nextern \"C\" {\n#endif\n#ifndef V_H\n#define V_H\n#define ON 1\n#ifdef _WIN32\n#define WIN "
      "1\n#endif\n#define F(x) x\n#endif\n"
      // A section guard: defining it must not switch its own section off.
      "#if defined(ON) && !defined(V_STATIC_H)\n#define V_STATIC_H\n#define V_STATIC_API\n#endif\n"
      // A default, however deep: the header's own "#ifndef V_API" stays undecided.
      "#ifndef V_API\n#  if defined(V_DLL)\n#    define V_API dll\n#  else\n#    define V_API\n#  endif\n#endif",
      kHost);
  EXPECT_EQ(macros.defined.size(), 3u);
  EXPECT_TRUE(macros.defined.contains("V_STATIC_API"));
  EXPECT_FALSE(macros.defined.contains("V_API"));
  // ON keeps its value as written, and the function-like F is present too.
  EXPECT_EQ(macros.defined.at("ON"), "1");
  EXPECT_TRUE(macros.defined.contains("F"));
  EXPECT_EQ(macros.undefined, std::set<std::string>{"WIN"});
}

}  // namespace
