// Reads a copyright file's licence names, line by line and whole, and maps
// each to an SPDX expression.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pkgledger/license_expression.h"
#include "pkgledger/license_lines.h"

namespace {

// Reports whether c is a quote, period, square bracket or comma, the characters the check below
// expects trimLicenseName to have stripped from both ends.
bool isTrimmed(char c) { return std::string_view("\"'.[],").find(c) != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string_view trimmed = trimLicenseName(text);
  if (!trimmed.empty() && (isTrimmed(trimmed.front()) || isTrimmed(trimmed.back()))) {
    std::abort();
  }
  // The trimmed name must be a view into the input's own bytes, not a copy or a view reaching past
  // either end.
  if (!trimmed.empty() &&
      (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size())) {
    std::abort();
  }

  const std::vector<std::string> names = licenseNamesOf(text);
  for (const std::string& name : names) {
    if (name.find('\n') != std::string::npos) {
      std::abort();
    }
  }

  // Static, so the small list of known ids and exceptions is built once and shared by every run.
  static const SpdxLicenseList list(
      {"MIT", "GPL-2.0-only", "GPL-2.0-or-later", "Artistic-1.0-Perl", "GPL-1.0-or-later"},
      {"Font-exception-2.0", "Autoconf-exception-2.0", "Autoconf-exception-3.0"}, {"GPL-2.0"});
  LicenseRefs refs;
  for (const std::string& name : names) {
    const auto mapped = mapLicenseName(name, list, refs);
    // A name must map exactly when licenseNameText finds text in it; a mapping of a textless name,
    // or none for a name with text, aborts.
    if (mapped.has_value() == licenseNameText(name).empty()) {
      std::abort();
    }
    if (!mapped) {
      continue;
    }
    // The parentheses of each expression must balance: the depth never drops below zero and ends
    // at zero.
    int depth = 0;
    for (const char c : mapped->expression) {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (depth < 0) {
        std::abort();
      }
    }
    if (depth != 0 || mapped->expression.empty()) {
      std::abort();
    }
    // complete must be true exactly when the expression holds no LicenseRef- id.
    if (mapped->complete == (mapped->expression.find("LicenseRef-") != std::string::npos)) {
      std::abort();
    }
  }
  for (const ExtractedLicense& license : refs.declared()) {
    // Each declared licence needs text and an id longer than 11 characters, the length of
    // "LicenseRef-" alone.
    if (license.id.size() <= 11 || license.text.empty()) {
      std::abort();
    }
  }
  return 0;
}
