/*
 * Checks symbol comparison, which pairs symbols by name and version node, so an old default
 * version that remains as a non-default one counts as kept. Symbols on the GLIBC_PRIVATE node go
 * to their own added and removed lists.
 */
#include "surfscan/abi_symbols.h"

#include <gtest/gtest.h>

namespace {

// Turns symbols into their text() form so the lists compare as strings: name@@node for a default
// version, the bare name when the node is empty.
std::vector<std::string> texts(const std::vector<ElfSymbol>& symbols) {
  std::vector<std::string> result;
  for (const ElfSymbol& symbol : symbols) {
    result.push_back(symbol.text());
  }
  return result;
}

TEST(AbiSymbols, ComparesByNameAndVersionNodeWithPrivateNodesApart) {
  const auto function = SymbolKind::Function;
  const std::vector<ElfSymbol> oldSymbols{
      {"fmod", "GLIBC_2.2.5", true, function},
      {"gone", "", true, function},
      {"_dl_hidden", "GLIBC_PRIVATE", true, function},
      {"stays", "V1", true, SymbolKind::Variable},
  };
  const std::vector<ElfSymbol> newSymbols{
      // The old default version stays as a non-default one: not removed.
      {"fmod", "GLIBC_2.2.5", false, function},
      {"fmod", "GLIBC_2.38", true, function},
      {"stays", "V1", true, SymbolKind::Variable},
      {"_dl_fresh", "GLIBC_PRIVATE", true, function},
  };
  const SymbolChanges changes = compareSymbols(oldSymbols, newSymbols);
  EXPECT_EQ(texts(changes.added), (std::vector<std::string>{"fmod@@GLIBC_2.38"}));
  EXPECT_EQ(texts(changes.removed), (std::vector<std::string>{"gone"}));
  EXPECT_EQ(texts(changes.addedPrivate), (std::vector<std::string>{"_dl_fresh@@GLIBC_PRIVATE"}));
  EXPECT_EQ(texts(changes.removedPrivate), (std::vector<std::string>{"_dl_hidden@@GLIBC_PRIVATE"}));
  // Comparing identical lists adds nothing.
  EXPECT_TRUE(compareSymbols(newSymbols, newSymbols).added.empty());
}

}  // namespace
