#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The export headers of the two versions of one check, each as document paths
// (without a leading "./"): a version's entries flag that version's changes.
struct ExportHeaders {
  std::vector<std::string> oldHeaders;
  std::vector<std::string> newHeaders;
};

// Tells whether a header path counts as exported by headers: an entry
// (trimmed) is "." or a beginning of the path; an empty entry matches every path.
bool isExportApiHeadersPath(const std::vector<std::string>& headers, const std::string& path);

// Every entry of a source tree by base name, from one walk: a tree is searched
// for each header a development package installs, and one walk per name
// costs a hundred walks for a package such as openssl.
class TreeNameIndex {
public:
  // Walks the tree at root as "find ." does: entries of every kind, hidden
  // ones included, links listed but never followed, directories that cannot
  // be read left out; a root that cannot be read gives an empty index.
  explicit TreeNameIndex(const std::string& root);

  // Adds to found the paths ("./include/foo.h") of the entries whose base name
  // matches pattern as find's -name matches it (a shell wildcard pattern).
  void findName(const std::string& pattern, std::set<std::string>& found) const;

private:
  void walk(const std::string& directory, const std::string& shown);

  std::unordered_map<std::string, std::vector<std::string>> m_pathsByName;
};
