#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// Whether a symbol names code or data.
enum class SymbolKind { Function, Variable };

// One defined global or weak symbol that an object offers its users.
struct ElfSymbol {
  std::string name;
  std::string version;         // the version node, empty for an unversioned symbol
  bool defaultVersion = true;  // false for "name@version", true for "name@@version"
  SymbolKind kind = SymbolKind::Function;

  // Returns "name@@version", "name@version" or "name", as Debian's tools write it.
  std::string text() const;
  // Returns what tells two symbols apart across versions: "name@version" or
  // "name"; whether the version is the default one does not count.
  std::string identity() const;
};

// What the ELF headers of one object or archive say.
struct ElfFacts {
  bool archive = false;       // a "!<arch>" static archive
  std::string soname;         // DT_SONAME, empty when the object has none
  bool hasDebugInfo = false;  // the object carries its own .debug_info section
  unsigned machine = 0;       // e_machine of an ELF object, 0 for an archive
  // Shared objects and executables: the dynamic symbol table's defined global
  // and weak functions (FUNC, IFUNC) and variables (OBJECT, TLS), with their
  // version nodes; the version nodes' own marker symbols are left out.
  // Archives: the same kinds from every member's symbol table, each once.
  std::vector<ElfSymbol> symbols;
};

// Reads the facts of the ELF object or static archive at path with libelf
// (never following a link, never waiting on a pipe); an error naming the path
// when it is neither, when its section headers lie past the end of the file
// (a truncated object), or when it cannot be read.
[[nodiscard]] platform::Result<ElfFacts> readElfFacts(const std::string& path);
