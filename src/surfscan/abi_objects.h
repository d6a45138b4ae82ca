#pragma once

#include <set>
#include <string>

// A set of object keys: paths inside an unpacked tree, each beginning with "/".
using ObjectSet = std::set<std::string>;

// Walks tree in lexical order without following symbolic links and returns the
// key of every entry that "nm -D" accepts (exit status 0 alone decides, so a
// link to an object counts on its own). An unreadable directory ends the walk
// with what was found so far.
ObjectSet findNmBinary(const std::string& tree);
