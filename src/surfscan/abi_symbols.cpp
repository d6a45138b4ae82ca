/*
 * Compares the offered symbols of two versions by identity. Each list is indexed by identity, and
 * each identity present on one side only becomes an added or removed symbol, sorted into the
 * private lists when its version node is private.
 */
#include "surfscan/abi_symbols.h"

#include <map>

namespace {

std::map<std::string, const ElfSymbol*> byIdentity(const std::vector<ElfSymbol>& symbols) {
  std::map<std::string, const ElfSymbol*> index;
  for (const ElfSymbol& symbol : symbols) {
    // emplace keeps the first symbol of a repeated identity, so later duplicates are not reported.
    index.emplace(symbol.identity(), &symbol);
  }
  return index;
}

// Adds the symbols of from that to lacks, public and private apart.
void collectMissing(const std::map<std::string, const ElfSymbol*>& from,
                    const std::map<std::string, const ElfSymbol*>& to, std::vector<ElfSymbol>& publicOnes,
                    std::vector<ElfSymbol>& privateOnes) {
  for (const auto& [identity, symbol] : from) {
    if (to.count(identity) != 0) {
      continue;
    }
    (isPrivateSymbol(*symbol) ? privateOnes : publicOnes).push_back(*symbol);
  }
}

}  // namespace

// A substring match, so any version node whose name holds "PRIVATE" counts.
bool isPrivateSymbol(const ElfSymbol& symbol) { return symbol.version.find("PRIVATE") != std::string::npos; }

SymbolChanges compareSymbols(const std::vector<ElfSymbol>& oldSymbols, const std::vector<ElfSymbol>& newSymbols) {
  const auto oldIndex = byIdentity(oldSymbols);
  const auto newIndex = byIdentity(newSymbols);
  SymbolChanges changes;
  collectMissing(newIndex, oldIndex, changes.added, changes.addedPrivate);
  collectMissing(oldIndex, newIndex, changes.removed, changes.removedPrivate);
  return changes;
}
