#pragma once

#include <string>
#include <vector>

// One package to check, with the versions exactly as the change list gives them.
struct AbiCheckRequest {
  std::string name;
  std::string oldVersion;
  std::string newVersion;
};

// Returns the checks of a change list's "Upgrade name old -> new" lines, in
// file order. Lines split at every single blank without trimming, so doubled
// blanks make an ignored line and a trailing carriage return stays in the new
// version; the arrow word is not checked.
std::vector<AbiCheckRequest> abiChangeListChecks(const std::string& content);
