#pragma once

#include <string>
#include <vector>

#include "surfscan/abi_elf.h"

// How the offered symbols of one library changed between two versions.
struct SymbolChanges {
  std::vector<ElfSymbol> added;
  std::vector<ElfSymbol> removed;
  std::vector<ElfSymbol> addedPrivate;    // in a version node whose name holds "PRIVATE"
  std::vector<ElfSymbol> removedPrivate;  // the same: never a break of public users
};

// Tells whether a symbol belongs to a private version node (GLIBC_PRIVATE).
bool isPrivateSymbol(const ElfSymbol& symbol);

// Compares two symbol lists by identity (name and version node), so a new
// version of an existing name ("fmod@@GLIBC_2.38" beside "fmod@GLIBC_2.2.5")
// is an added symbol; each list in the order of the symbols' identities.
SymbolChanges compareSymbols(const std::vector<ElfSymbol>& oldSymbols, const std::vector<ElfSymbol>& newSymbols);
