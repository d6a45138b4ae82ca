/*
 * Checks the symbols-file parser, which gathers symbol names under each library header line, and
 * the lookup of one member in a package control tar archive. The parser drops dependency
 * alternatives, field lines and #include lines, and strips parenthesised tags, quotes and the
 * trailing minimal version from each symbol.
 */
#include "surfscan/abi_symbols_file.h"

#include <gtest/gtest.h>

#include "abi_test_support.h"

namespace {

TEST(AbiSymbolsFile, ReadsSymbolsPerLibraryWithoutTagsQuotesOrVersions) {
  const SymbolsFile symbols = parseSymbolsFile(
      "libz.so.1 zlib1g #MINVER#\n"
      "| libz-alt #MINVER#\n"
      "* Build-Depends-Package: zlib1g-dev\n"
      " ZLIB_1.2.0@ZLIB_1.2.0 1:1.2.0\n"
      " (optional)deflate@ZLIB_1.2.0 1:1.2.0\n"
      "#include \"libz.symbols.common\"\n"
      "libstdc++.so.6 libstdc++6 #MINVER#\n"
      " (c++|arch=amd64)\"std::foo(int, char)@GLIBCXX_3.4\" 4.1\n"
      " (c++)\"broken\n"
      "libempty.so.0 libempty0 #MINVER#\n");
  // The quoted symbol with no closing quote is dropped, so libstdc++.so.6 keeps one name, and a
  // library with no symbol lines still appears with an empty list.
  const SymbolsFile expected{
      {"libz.so.1", {"ZLIB_1.2.0@ZLIB_1.2.0", "deflate@ZLIB_1.2.0"}},
      {"libstdc++.so.6", {"std::foo(int, char)@GLIBCXX_3.4"}},
      {"libempty.so.0", {}},
  };
  EXPECT_EQ(symbols, expected);
  // A symbol line before any library header has no library to join, so nothing is kept.
  EXPECT_TRUE(parseSymbolsFile(" orphan@Base 1.0\n").empty());
}

TEST(AbiSymbolsFile, FindsAMemberOfAControlArchive) {
  auto scratch = abi_test::scratch();
  const std::filesystem::path root = scratch.path();
  abi_test::writeFile(root / "control/control", "Package: libz1\n");
  // Longer than one block, so the member after it is found past its padding.
  const std::string symbols = "libz.so.1 libz1 #MINVER#\n" + std::string(600, '#') + "\n";
  abi_test::writeFile(root / "control/symbols", symbols);
  abi_test::writeFile(root / "control/triggers", "activate-noawait ldconfig\n");
  abi_test::runTool({"tar", "-C", (root / "control").string(), "-cf", (root / "control.tar").string(), "./control",
                     "./symbols", "./triggers"});
  const std::string archive = abi_test::readFile(root / "control.tar");
  EXPECT_EQ(tarMember(archive, "symbols"), symbols);
  EXPECT_EQ(tarMember(archive, "triggers"), "activate-noawait ldconfig\n");
  // A member absent from the archive yields an empty string.
  EXPECT_EQ(tarMember(archive, "shlibs"), "");
  // The first 700 bytes hold only the control member's 512-byte header and its data padded to 512
  // bytes (1024 bytes in all), so triggers lies past the cut and the lookup yields empty.
  EXPECT_EQ(tarMember(archive.substr(0, 700), "triggers"), "");
}

}  // namespace
