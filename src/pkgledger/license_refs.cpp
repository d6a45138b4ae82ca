/*
 * Hands out one LicenseRef- identifier per distinct text and remembers each, so a repeated text
 * reuses its identifier.
 */
#include "pkgledger/license_refs.h"

std::string LicenseRefs::idFor(std::string_view text) {
  if (const auto known = m_byText.find(text); known != m_byText.end()) {
    return m_declared[known->second].id;
  }
  std::string base = spdxIdString(text);
  if (base.empty()) {
    base = "unnamed";  // a text of nothing but punctuation
  }
  m_declared.push_back({m_ids.claim("LicenseRef-" + base), std::string(text)});
  // The map keeps an index, which stays valid as m_declared grows.
  m_byText.emplace(std::string(text), m_declared.size() - 1);
  return m_declared.back().id;
}
