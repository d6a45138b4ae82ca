/*
 * Reads with libelf what one ELF object or static archive offers its users. readElfFacts opens the
 * path without following a final link; for an object it scans the section headers once
 * (findSections) for the dynamic symbol table, the version tables, the dynamic section and a
 * .debug_info section, then reads the SONAME and the offered symbols. For an archive it walks the
 * members with elf_begin and elf_next, reads each member's .symtab and keeps the first symbol of
 * each identity. Version indices from .gnu.version become names through .gnu.version_d, and
 * ElfHandle ends each libelf descriptor when it leaves scope.
 */
#include "surfscan/abi_elf.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/unique_fd.h"

namespace {

// Owns one libelf descriptor.
class ElfHandle {
public:
  explicit ElfHandle(Elf* elf) : m_elf(elf) {}
  ElfHandle(const ElfHandle&) = delete;
  ElfHandle& operator=(const ElfHandle&) = delete;
  ~ElfHandle() { elf_end(m_elf); }
  Elf* get() const { return m_elf; }

private:
  Elf* m_elf;
};

// A .gnu.version entry keeps the version node's index in its low 15 bits and sets bit 15 for a
// hidden version ("name@version" rather than "@@"): 0x8003 is node 3, hidden.
constexpr unsigned kVersionIndexMask = 0x7fff;
constexpr unsigned kHiddenVersion = 0x8000;

// Falls back to a fixed text when libelf has no message to give.
std::string libelfError() { return elf_errmsg(-1) != nullptr ? elf_errmsg(-1) : "unknown libelf error"; }

// Only defined symbols with global, weak or GNU-unique binding count, so imports (SHN_UNDEF) and
// local symbols are left out.
bool isOffered(const GElf_Sym& symbol) {
  const unsigned binding = GELF_ST_BIND(symbol.st_info);
  return symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE);
}

// Returns false for symbol types that are neither code nor data (sections,
// files, untyped markers).
bool symbolKind(const GElf_Sym& symbol, SymbolKind& kind) {
  // An IFUNC is called like the function it resolves to, so it counts as one; thread-local data
  // counts as a variable.
  switch (GELF_ST_TYPE(symbol.st_info)) {
  case STT_FUNC:
  case STT_GNU_IFUNC:
    kind = SymbolKind::Function;
    return true;
  case STT_OBJECT:
  case STT_TLS:
    kind = SymbolKind::Variable;
    return true;
  default:
    return false;
  }
}

// Reads the version nodes an object defines (index to name); the base node,
// which names the object itself, maps to "" so its symbols read as unversioned.
std::map<unsigned, std::string> versionDefinitions(Elf* elf, Elf_Scn* section, std::size_t strings) {
  std::map<unsigned, std::string> names;
  Elf_Data* data = elf_getdata(section, nullptr);
  if (data == nullptr) {
    return names;
  }
  // Verdef entries form a chain: each one's vd_next is the byte offset to the next and vd_aux the
  // offset to its first auxiliary entry. The walk stops at a zero vd_next or an entry libelf
  // cannot read.
  int offset = 0;
  for (;;) {
    GElf_Verdef definition;
    if (gelf_getverdef(data, offset, &definition) == nullptr) {
      break;
    }
    GElf_Verdaux auxiliary;
    // Only the first auxiliary entry names the node itself, and an entry with vd_cnt 0 has none,
    // so it gets no name.
    if (definition.vd_cnt > 0 &&
        gelf_getverdaux(data, offset + static_cast<int>(definition.vd_aux), &auxiliary) != nullptr) {
      const char* name = elf_strptr(elf, strings, auxiliary.vda_name);
      names[definition.vd_ndx] = (definition.vd_flags & VER_FLG_BASE) != 0 || name == nullptr ? "" : name;
    }
    if (definition.vd_next == 0) {
      break;
    }
    offset += static_cast<int>(definition.vd_next);
  }
  return names;
}

// Reads DT_SONAME from the dynamic section.
std::string soname(Elf* elf, Elf_Scn* section, std::size_t strings) {
  Elf_Data* data = elf_getdata(section, nullptr);
  GElf_Shdr header;
  // A zero entry size would make the count below a division by zero.
  if (data == nullptr || gelf_getshdr(section, &header) == nullptr || header.sh_entsize == 0) {
    return "";
  }
  const std::size_t count = header.sh_size / header.sh_entsize;
  for (std::size_t index = 0; index < count; ++index) {
    GElf_Dyn entry;
    // DT_NULL ends the dynamic array before the end of the section may be reached.
    if (gelf_getdyn(data, static_cast<int>(index), &entry) == nullptr || entry.d_tag == DT_NULL) {
      break;
    }
    if (entry.d_tag == DT_SONAME) {
      const char* name = elf_strptr(elf, strings, entry.d_un.d_val);
      return name != nullptr ? name : "";
    }
  }
  return "";
}

// Where findSections found each table; a string index is the sh_link of its table, and when a file
// has two sections of one type the later one is kept.
struct Sections {
  Elf_Scn* symbols = nullptr;  // .dynsym, or .symtab for an archive member
  Elf_Scn* versions = nullptr;
  Elf_Scn* definitions = nullptr;
  Elf_Scn* dynamic = nullptr;
  std::size_t symbolStrings = 0;
  std::size_t definitionStrings = 0;
  std::size_t dynamicStrings = 0;
  bool debugInfo = false;
};

// One pass over the section headers. symbolType picks the table to read: SHT_DYNSYM for an object
// and SHT_SYMTAB for an archive member, whose symbols are not in a dynamic table.
Sections findSections(Elf* elf, Elf64_Word symbolType) {
  Sections found;
  std::size_t sectionNames = 0;
  (void)elf_getshdrstrndx(elf, &sectionNames);
  for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr; section = elf_nextscn(elf, section)) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr) {
      continue;
    }
    if (header.sh_type == symbolType) {
      found.symbols = section;
      found.symbolStrings = header.sh_link;
    } else if (header.sh_type == SHT_GNU_versym) {
      found.versions = section;
    } else if (header.sh_type == SHT_GNU_verdef) {
      found.definitions = section;
      found.definitionStrings = header.sh_link;
    } else if (header.sh_type == SHT_DYNAMIC) {
      found.dynamic = section;
      found.dynamicStrings = header.sh_link;
    }
    const char* name = elf_strptr(elf, sectionNames, header.sh_name);
    if (name != nullptr && std::strcmp(name, ".debug_info") == 0) {
      found.debugInfo = true;
    }
  }
  return found;
}

// Appends the offered symbols of one ELF file (its dynamic table for an
// object, its symbol table for an archive member).
void readSymbols(Elf* elf, const Sections& sections, std::vector<ElfSymbol>& symbols) {
  if (sections.symbols == nullptr) {
    return;
  }
  Elf_Data* data = elf_getdata(sections.symbols, nullptr);
  GElf_Shdr header;
  if (data == nullptr || gelf_getshdr(sections.symbols, &header) == nullptr || header.sh_entsize == 0) {
    return;
  }
  Elf_Data* versionData = sections.versions != nullptr ? elf_getdata(sections.versions, nullptr) : nullptr;
  const std::map<unsigned, std::string> versionNames =
      sections.definitions != nullptr ? versionDefinitions(elf, sections.definitions, sections.definitionStrings)
                                      : std::map<unsigned, std::string>{};
  const std::size_t count = header.sh_size / header.sh_entsize;
  // Entry 0 of every ELF symbol table is the reserved null symbol.
  for (std::size_t index = 1; index < count; ++index) {
    GElf_Sym symbol;
    SymbolKind kind = SymbolKind::Function;
    if (gelf_getsym(data, static_cast<int>(index), &symbol) == nullptr || !isOffered(symbol) ||
        !symbolKind(symbol, kind)) {
      continue;
    }
    const char* name = elf_strptr(elf, sections.symbolStrings, symbol.st_name);
    if (name == nullptr || *name == '\0') {
      continue;
    }
    // Until a version entry says otherwise, the symbol is unversioned and default.
    ElfSymbol offered{name, "", true, kind};
    GElf_Versym versionIndex = 0;
    // .gnu.version runs parallel to the symbol table, so entry i versions symbol i. A node that is
    // not in versionNames (for instance index 1 in a file without version definitions) leaves the
    // version empty.
    if (versionData != nullptr && gelf_getversym(versionData, static_cast<int>(index), &versionIndex) != nullptr) {
      const unsigned node = versionIndex & kVersionIndexMask;
      // VER_NDX_LOCAL marks a symbol bound locally by a version script, so it is not offered.
      if (node == VER_NDX_LOCAL) {
        continue;
      }
      offered.defaultVersion = (versionIndex & kHiddenVersion) == 0;
      if (const auto known = versionNames.find(node); known != versionNames.end()) {
        offered.version = known->second;
      }
    }
    // A version node defines a marker symbol of its own name; it is no interface.
    if (!offered.version.empty() && offered.name == offered.version) {
      continue;
    }
    symbols.push_back(std::move(offered));
  }
}

// elf_begin with the archive as parent returns the member at the current position; elf_next moves
// past it and returns ELF_C_NULL after the last one, which makes the next elf_begin return null.
// Members that are not ELF (such as the symbol index) are skipped. Machine and SONAME stay unset
// for an archive.
ElfFacts readArchive(int fd, Elf* archive) {
  ElfFacts facts;
  facts.archive = true;
  std::set<std::string> seen;
  Elf_Cmd command = ELF_C_READ;
  for (Elf* member = elf_begin(fd, command, archive); member != nullptr; member = elf_begin(fd, command, archive)) {
    // The member is ended at the end of each pass, after elf_next has read its position.
    const ElfHandle owned(member);
    if (elf_kind(member) == ELF_K_ELF) {
      std::vector<ElfSymbol> memberSymbols;
      readSymbols(member, findSections(member, SHT_SYMTAB), memberSymbols);
      for (ElfSymbol& symbol : memberSymbols) {
        // The first member that offers an identity wins, so its kind and default flag are the ones
        // kept.
        if (seen.insert(symbol.identity()).second) {
          facts.symbols.push_back(std::move(symbol));
        }
      }
    }
    command = elf_next(member);
  }
  return facts;
}

}  // namespace

std::string ElfSymbol::text() const {
  if (version.empty()) {
    return name;
  }
  return name + (defaultVersion ? "@@" : "@") + version;
}

std::string ElfSymbol::identity() const { return version.empty() ? name : name + "@" + version; }

platform::Result<ElfFacts> readElfFacts(const std::string& path) {
  static std::once_flag initialised;
  // libelf requires elf_version before any elf_begin; call_once runs it one time only, even when
  // several threads read at once.
  std::call_once(initialised, [] { (void)elf_version(EV_CURRENT); });
  // O_NOFOLLOW makes open fail when the last component is a symbolic link, and O_CLOEXEC keeps the
  // descriptor out of child processes.
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) {
    return platform::fail("open " + path + ": " + std::strerror(errno));
  }
  const ElfHandle elf(elf_begin(fd.get(), ELF_C_READ, nullptr));
  if (elf.get() == nullptr) {
    return platform::fail(path + ": " + libelfError());
  }
  if (elf_kind(elf.get()) == ELF_K_AR) {
    return readArchive(fd.get(), elf.get());
  }
  if (elf_kind(elf.get()) != ELF_K_ELF) {
    return platform::fail(path + ": neither an ELF object nor a static archive");
  }
  ElfFacts facts;
  // machine stays 0 when the ELF header cannot be read.
  if (GElf_Ehdr header; gelf_getehdr(elf.get(), &header) != nullptr) {
    facts.machine = header.e_machine;
  }
  const Sections sections = findSections(elf.get(), SHT_DYNSYM);
  facts.hasDebugInfo = sections.debugInfo;
  if (sections.dynamic != nullptr) {
    facts.soname = soname(elf.get(), sections.dynamic, sections.dynamicStrings);
  }
  // Symbols come only from .dynsym, so an object without a dynamic table offers none.
  readSymbols(elf.get(), sections, facts.symbols);
  return facts;
}
