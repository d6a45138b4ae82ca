#pragma once

#include <set>
#include <string>
#include <string_view>

// Returns text in the characters that SPDX identifiers allow (ASCII letters,
// digits, '.' and '-'): '+' is written "plus", every other character becomes
// '-', runs of '-' shrink to one and none stays at either end.
std::string spdxIdString(std::string_view text);

// Hands out identifiers that are unique within one document, compared without
// regard to ASCII case as SPDX compares them.
class UniqueIds {
public:
  // Returns base, or base with "-2", "-3", … when an identifier of that
  // spelling has been handed out already.
  std::string claim(const std::string& base);

private:
  std::set<std::string> m_taken;  // lower case
};
