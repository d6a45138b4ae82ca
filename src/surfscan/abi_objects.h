#pragma once

#include <map>
#include <string>

#include "surfscan/abi_elf.h"

// One object of an unpacked tree.
struct AbiObject {
  std::string key;   // its path inside the package, beginning with "/"
  std::string path;  // the file the tools read: the key resolved inside the tree, free of links
};

// The objects of one unpacked tree by pairing key (see pairingKey).
using ObjectSet = std::map<std::string, AbiObject>;

// The objects of one tree and what libelf read from each of their files.
struct TreeObjects {
  ObjectSet objects;
  std::map<std::string, ElfFacts> facts;  // by resolved path, one entry per file however many keys name it
};

// Returns the key under which an object pairs with the other version's: with
// the merged-/usr layout, /lib, /lib32, /lib64, /libx32, /bin and /sbin are the
// same directories as their /usr counterparts ("/lib/x/libz.so.1" gives
// "/usr/lib/x/libz.so.1"); any other key is its own pairing key.
std::string pairingKey(const std::string& key);

// Walks tree in lexical order without following symbolic links and returns
// every entry that is an ELF object or a static archive readElfFacts accepts,
// with the facts of each file, read once however many links name it. Links
// are resolved inside the tree only (one that leaves it or dangles there is no
// object). An entry at both a /usr path and its merged-/usr alias is one
// object, kept under its /usr key. An unreadable directory ends the walk with
// what was found so far.
TreeObjects findObjects(const std::string& tree);
