#include "pkgledger/spdx_id.h"

#include "platform/text.h"

std::string spdxIdString(std::string_view text) {
  std::string id;
  // A dash is added only after a kept character, so leading separators drop and runs collapse:
  // "libc6:amd64+" gives "libc6-amd64plus".
  const auto dash = [&id] {
    if (!id.empty() && id.back() != '-') {
      id += '-';
    }
  };
  for (const char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.') {
      id += c;
    } else if (c == '+') {
      id += "plus";
    } else {
      dash();
    }
  }
  if (!id.empty() && id.back() == '-') {
    id.pop_back();
  }
  return id;
}

std::string UniqueIds::claim(const std::string& base) {
  std::string id = base;
  // Only the lower-case form is stored, so after "foo", the base "Foo" becomes "Foo-2".
  for (int n = 2; !m_taken.insert(platform::lowerAscii(id)).second; ++n) {
    id = base + "-" + std::to_string(n);
  }
  return id;
}
