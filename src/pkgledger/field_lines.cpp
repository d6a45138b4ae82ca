/*
 * Splits a package tool's output into stanzas and "Key: value" fields. The results are views into
 * the caller's text, so that text must outlive them.
 */
#include "pkgledger/field_lines.h"

namespace {
constexpr std::string_view kSeparator = ": ";
}

std::string_view firstStanza(std::string_view output) {
  const std::size_t end = output.find("\n\n");
  return end == std::string_view::npos ? output : output.substr(0, end);
}

std::string_view firstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

std::optional<FieldLine> parseFieldLine(std::string_view line) {
  const std::size_t first = line.find(kSeparator);
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(first + kSeparator.size());
  // The value stops at a second ": ". For example, "Depends: a: b" gives key "Depends" and value
  // "a", and a line ending in ": " gives an empty value.
  return FieldLine{line.substr(0, first), rest.substr(0, rest.find(kSeparator))};
}
