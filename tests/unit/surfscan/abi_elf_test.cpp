/*
 * Tests readElfFacts, which reads one file into ElfFacts: whether it is an archive, whether it has
 * debug information, its SONAME, and its exported symbols with kind and version. Fixtures are
 * compiled on the fly. A file that is not an object, or is absent, must make the Result false.
 */
#include "surfscan/abi_elf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "abi_test_support.h"

namespace {

namespace fs = std::filesystem;

// A library as glibc builds them: a default and an older version of one name,
// a private node, a variable and a thread-local one.
const char* const kVersionedSource =
    "int fmod_old(void) { return 1; }\n"
    "int fmod_new(void) { return 2; }\n"
    "__asm__(\".symver fmod_old,fmod@V1\");\n"
    "__asm__(\".symver fmod_new,fmod@@V2\");\n"
    "int pub(void) { return 3; }\n"
    "int priv(void) { return 4; }\n"
    "int counter = 5;\n"
    "__thread int perThread = 6;\n"
    "int local_helper(void) { return 7; }\n";
// fmod gets two versions, priv is kept in a separate private node, and everything not listed, such
// as local_helper, is made local.
const char* const kVersionScript =
    "V1 { global: fmod; pub; counter; perThread; local: *; };\n"
    "V2 { global: fmod; } V1;\n"
    "LIBV_PRIVATE { global: priv; };\n";

// A symbol's text joins its name and version, with "@@" for the default version and "@" for an
// older one, as in fmod@@V2 and fmod@V1.
TEST(AbiElf, ReadsSonameAndVersionedDynamicSymbols) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  abi_test::writeFile(root / "libv.map", kVersionScript);
  abi_test::buildSharedObject(root / "libv.so.3.0", kVersionedSource,
                              {"-Wl,-soname,libv.so.3", "-Wl,--version-script=" + (root / "libv.map").string()});
  const platform::Result<ElfFacts> facts = readElfFacts((root / "libv.so.3.0").string());
  ASSERT_TRUE(facts) << facts.error().message;
  EXPECT_FALSE(facts->archive);
  EXPECT_FALSE(facts->hasDebugInfo);
  EXPECT_EQ(facts->soname, "libv.so.3");
  // Keying by text makes the comparison ignore symbol order. The thread-local perThread must be
  // classed as a Variable, like counter.
  std::map<std::string, SymbolKind> symbols;
  for (const ElfSymbol& symbol : facts->symbols) {
    symbols.emplace(symbol.text(), symbol.kind);
  }
  // The version nodes' marker symbols (V1, V2…) and local symbols are no interface.
  const std::map<std::string, SymbolKind> expected{
      {"fmod@V1", SymbolKind::Function},     {"fmod@@V2", SymbolKind::Function},
      {"pub@@V1", SymbolKind::Function},     {"priv@@LIBV_PRIVATE", SymbolKind::Function},
      {"counter@@V1", SymbolKind::Variable}, {"perThread@@V1", SymbolKind::Variable},
  };
  EXPECT_EQ(symbols, expected);
}

TEST(AbiElf, ArchivesUnversionedObjectsAndOtherFiles) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  // An archive's symbols are its members' global ones, keep and data, but not the static hidden.
  // Without versions their text is the bare name.
  abi_test::buildStaticArchive(root / "libk.a",
                               "int keep(void) { return 0; }\nint data = 1;\n"
                               "static int hidden(void) { return 2; }\n");
  // Built with -g and without -soname, so the SONAME is empty and debug information is present.
  // Its only exported symbol's identity is the bare name.
  abi_test::buildSharedObject(root / "plain.so", "int keep(void) { return 0; }\n", {"-g"});
  abi_test::writeFile(root / "text", "not an object\n");

  const platform::Result<ElfFacts> archive = readElfFacts((root / "libk.a").string());
  ASSERT_TRUE(archive) << archive.error().message;
  EXPECT_TRUE(archive->archive);
  std::vector<std::string> texts;
  for (const ElfSymbol& symbol : archive->symbols) {
    texts.push_back(symbol.text());
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"data", "keep"}));

  const platform::Result<ElfFacts> plain = readElfFacts((root / "plain.so").string());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->soname, "");
  EXPECT_TRUE(plain->hasDebugInfo);
  ASSERT_EQ(plain->symbols.size(), 1U);
  EXPECT_EQ(plain->symbols.front().identity(), "keep");

  // Both a plain text file and a missing path must give a false Result.
  EXPECT_FALSE(readElfFacts((root / "text").string()));
  EXPECT_FALSE(readElfFacts((root / "absent").string()));
}

}  // namespace
