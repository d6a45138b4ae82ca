#pragma once

#include <optional>
#include <string>
#include <string_view>

// Returns the first record of a package tool's output: everything before the
// first blank line ("\n\n"), or the whole text when there is none.
std::string_view firstStanza(std::string_view output);

// Returns the text before the first blank; empty when the text starts with one.
std::string_view firstWord(std::string_view text);

// Holds one "Key: value" line of a stanza.
struct FieldLine {
  std::string_view key;
  std::string_view value;
};

// Splits a stanza line at ": ": the key is the text before the first one, the
// value the text up to the second one (or the end). Nothing for a line without
// ": ", such as a folded field's continuation line.
std::optional<FieldLine> parseFieldLine(std::string_view line);

// Calls visit(key, value) for every field line of the stanza, in order.
template <typename Visit>
void forEachFieldLine(std::string_view stanza, Visit&& visit) {
  std::size_t start = 0;
  while (start <= stanza.size()) {
    std::size_t end = stanza.find('\n', start);
    if (end == std::string_view::npos) {
      end = stanza.size();
    }
    if (const auto field = parseFieldLine(stanza.substr(start, end - start))) {
      visit(field->key, field->value);
    }
    start = end + 1;
  }
}
