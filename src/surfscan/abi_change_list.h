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
// file order. One carriage return at a line's end is removed; then lines split
// at every single blank without trimming, so doubled blanks make an ignored
// line. The arrow word is not checked; a name may be "name:arch".
std::vector<AbiCheckRequest> abiChangeListChecks(const std::string& content);
