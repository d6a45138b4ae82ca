#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pkgledger/spdx_id.h"

// One licence that the SPDX list does not name: its LicenseRef- identifier
// and the text it stands for, as the copyright file wrote it.
struct ExtractedLicense {
  std::string id;
  std::string text;
};

// The LicenseRef- identifiers of one document, one per distinct text.
class LicenseRefs {
public:
  // Returns the identifier of text: "LicenseRef-" and the text in identifier
  // characters, made unique the first time the text is seen.
  std::string idFor(std::string_view text);
  // Returns every identifier handed out, in the order of first use.
  const std::vector<ExtractedLicense>& declared() const { return m_declared; }

private:
  std::vector<ExtractedLicense> m_declared;
  std::map<std::string, std::size_t, std::less<>> m_byText;
  UniqueIds m_ids;
};
