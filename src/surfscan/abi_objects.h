#pragma once

#include <map>
#include <string>

// One object of an unpacked tree.
struct AbiObject {
  std::string key;   // its path inside the package, beginning with "/"
  std::string path;  // the file the tools read: the key resolved inside the tree, free of links
};

// The objects of one unpacked tree by pairing key (see pairingKey).
using ObjectSet = std::map<std::string, AbiObject>;

// Returns the key under which an object pairs with the other version's: with
// the merged-/usr layout, /lib, /lib32, /lib64, /libx32, /bin and /sbin are the
// same directories as their /usr counterparts ("/lib/x/libz.so.1" gives
// "/usr/lib/x/libz.so.1"); any other key is its own pairing key.
std::string pairingKey(const std::string& key);

// Walks tree in lexical order without following symbolic links and returns
// every entry that "nm -D" accepts. Links are resolved inside the tree only
// (one that leaves it or dangles there is no object); nm is asked only about
// regular files that start with the ELF or the "!<arch>" magic, many files per
// run (a run that fails is repeated on halves until each file has its own
// answer). An entry at both a /usr path and its merged-/usr alias
// is one object, kept under its /usr key. An unreadable directory ends the walk
// with what was found so far.
ObjectSet findNmBinary(const std::string& tree);
