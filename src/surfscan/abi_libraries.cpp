/*
 * Turns one tree's objects into libraries and pairs the libraries of two versions. groupLibraries
 * collapses every object resolving to one file into a library, reads its ELF facts, and keys it by
 * SONAME, or by pairing key when it has none or the SONAME is already taken. pairLibraries matches
 * old and new libraries by id and then, among those left over, by sonameStem, so a library whose
 * SONAME changed pairs with itself.
 */
#include "surfscan/abi_libraries.h"

#include <set>

LibrarySet groupLibraries(const std::string& tree, const ObjectSet& objects) {
  // The file each resolved path is, under the key that is the file itself.
  std::map<std::string, const AbiObject*> files;
  for (const auto& [pairing, object] : objects) {
    // The first object per file is kept; a later one replaces it only when its key names the file
    // itself rather than a link. With "/usr/lib/libz.so.1" linking to "/usr/lib/libz.so.1.3", the
    // object keyed "/usr/lib/libz.so.1.3" wins.
    const auto [entry, inserted] = files.try_emplace(object.path, &object);
    if (!inserted && object.path == tree + object.key) {
      entry->second = &object;
    }
  }
  LibrarySet libraries;
  // Files come in path order, so of two files claiming one SONAME the one with the smaller path
  // keeps it as id.
  for (const auto& [path, object] : files) {
    AbiLibrary library{pairingKey(object->key), object->key, path, {}};
    // A file libelf cannot read keeps empty facts and so its pairing key as id.
    if (platform::Result<ElfFacts> facts = readElfFacts(path)) {
      library.facts = std::move(*facts);
    }
    if (!library.facts.soname.empty() && libraries.count(library.facts.soname) == 0) {
      library.id = library.facts.soname;
    }
    libraries.emplace(library.id, std::move(library));
  }
  return libraries;
}

std::string sonameStem(const std::string& soname) {
  // Without ".so" the whole name is used. Digits are dropped anywhere before ".so": "libfoo.so.1"
  // gives "libfoo", and "libx264.so" gives "libx".
  const std::string base = soname.substr(0, soname.find(".so"));
  std::string stem;
  for (const char c : base) {
    if ((c < '0' || c > '9') && c != '.') {
      stem += c;
    }
  }
  return stem;
}

bool LibraryPair::sonameChanged() const {
  return oldLibrary != nullptr && newLibrary != nullptr && !oldLibrary->facts.soname.empty() &&
         !newLibrary->facts.soname.empty() && oldLibrary->facts.soname != newLibrary->facts.soname;
}

std::vector<LibraryPair> pairLibraries(const LibrarySet& oldLibraries, const LibrarySet& newLibraries) {
  // Libraries left unpaired by id, with a SONAME, by stem.
  std::map<std::string, std::vector<const AbiLibrary*>> oldByStem;
  std::map<std::string, std::vector<const AbiLibrary*>> newByStem;
  for (const auto& [id, library] : oldLibraries) {
    if (newLibraries.count(id) == 0 && !library.facts.soname.empty()) {
      oldByStem[sonameStem(library.facts.soname)].push_back(&library);
    }
  }
  for (const auto& [id, library] : newLibraries) {
    if (oldLibraries.count(id) == 0 && !library.facts.soname.empty()) {
      newByStem[sonameStem(library.facts.soname)].push_back(&library);
    }
  }
  std::map<const AbiLibrary*, const AbiLibrary*> renamed;
  std::set<const AbiLibrary*> renamedNew;
  for (const auto& [stem, olds] : oldByStem) {
    const auto news = newByStem.find(stem);
    // A stem pairs only when exactly one old and one new library share it; two candidates on
    // either side leave all of them unpaired.
    if (olds.size() == 1 && news != newByStem.end() && news->second.size() == 1) {
      renamed[olds.front()] = news->second.front();
      renamedNew.insert(news->second.front());
    }
  }

  std::vector<LibraryPair> pairs;
  for (const auto& [id, library] : oldLibraries) {
    if (const auto same = newLibraries.find(id); same != newLibraries.end()) {
      pairs.push_back({&library, &same->second});
    } else if (const auto next = renamed.find(&library); next != renamed.end()) {
      pairs.push_back({&library, next->second});
    } else {
      pairs.push_back({&library, nullptr});
    }
  }
  for (const auto& [id, library] : newLibraries) {
    // A new library paired by stem was already listed with its old side, so it is not added again.
    if (oldLibraries.count(id) == 0 && renamedNew.count(&library) == 0) {
      pairs.push_back({nullptr, &library});
    }
  }
  return pairs;
}
