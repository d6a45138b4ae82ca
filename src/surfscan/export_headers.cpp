/*
 * Decides which header paths count as exported, and indexes a source tree by base name. The
 * constructor builds the index once with a recursive walk; findName afterwards reads only the map.
 */
#include "surfscan/export_headers.h"

#include <fnmatch.h>

#include "platform/file_util.h"
#include "surfscan/go_strings.h"

bool isExportApiHeadersPath(const std::vector<std::string>& headers, const std::string& path) {
  for (const std::string& entry : headers) {
    const std::string trimmed = trimSpace(entry);
    // This is a plain prefix test, so the entry "include" also matches "include2/x.h". A trimmed
    // empty entry is a prefix of every path.
    if (trimmed == "." || path.starts_with(trimmed)) {
      return true;
    }
  }
  return false;
}

TreeNameIndex::TreeNameIndex(const std::string& root) { walk(root, "."); }

void TreeNameIndex::walk(const std::string& directory, const std::string& shown) {
  const platform::Result<std::vector<std::string>> names = platform::listDirectory(directory);
  if (!names) {
    return;
  }
  for (const std::string& name : *names) {
    const std::string child = directory + "/" + name;
    // Shown paths begin at ".", so the root's child "include" is recorded as "./include".
    std::string shownChild = shown + "/" + name;
    // lstat: a link to a directory is an entry of its own, never entered.
    const bool descend = platform::isRealDirectory(child);
    // Every entry is recorded under its base name, directory or not. Equal names in different
    // directories share one list.
    m_pathsByName[name].push_back(shownChild);
    if (descend) {
      walk(child, shownChild);
    }
  }
}

void TreeNameIndex::findName(const std::string& pattern, std::set<std::string>& found) const {
  // A pattern with no wildcard or backslash is looked up directly. Any other pattern is run
  // through fnmatch against every distinct name. Flags 0 give no special treatment to a leading
  // dot.
  if (pattern.find_first_of("*?[\\") == std::string::npos) {
    if (auto paths = m_pathsByName.find(pattern); paths != m_pathsByName.end()) {
      found.insert(paths->second.begin(), paths->second.end());
    }
    return;
  }
  for (const auto& [name, paths] : m_pathsByName) {
    if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
      found.insert(paths.begin(), paths.end());
    }
  }
}
