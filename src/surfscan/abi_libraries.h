#pragma once

#include <map>
#include <string>
#include <vector>

#include "surfscan/abi_elf.h"
#include "surfscan/abi_objects.h"

// One library of an unpacked tree: one real file, however many links name it.
struct AbiLibrary {
  std::string id;    // its SONAME; for an object without one (plugin, program, archive) its pairing key
  std::string key;   // the path of the real file inside the package
  std::string path;  // the file the tools read
  ElfFacts facts;

  // Returns the name reports give it: the SONAME, else the key.
  std::string name() const { return facts.soname.empty() ? key : facts.soname; }
};

// The libraries of one tree by id.
using LibrarySet = std::map<std::string, AbiLibrary>;

// Groups a tree's objects (see findNmBinary) into libraries: objects that
// resolve to one file are one library, named by the key of the file itself
// (not of a link to it); an ELF object with a DT_SONAME is keyed by it, others
// (and a second file claiming a SONAME already taken) by their pairing key.
// An object libelf cannot read keeps its pairing key and empty facts.
LibrarySet groupLibraries(const std::string& tree, const ObjectSet& objects);

// Returns what is left of a SONAME once digits and dots are dropped from the
// part before ".so" ("libbfd-2.40-system.so" and "libbfd-2.44-system.so" give
// "libbfd--system"; "libfoo.so.1" gives "libfoo"): one library under a new
// SONAME keeps its stem.
std::string sonameStem(const std::string& soname);

// A library in the old version, the new one, or both (either pointer may be null).
struct LibraryPair {
  const AbiLibrary* oldLibrary = nullptr;
  const AbiLibrary* newLibrary = nullptr;

  // Tells whether both sides have a SONAME and they differ.
  bool sonameChanged() const;
};

// Pairs two versions' libraries: same id first; then, among those left, an
// old and a new library with a SONAME pair when they are the only ones left
// with their stem (a SONAME change); the rest are added or removed. Pairs come
// in the order of the old ids, then the added libraries in id order.
std::vector<LibraryPair> pairLibraries(const LibrarySet& oldLibraries, const LibrarySet& newLibraries);
