#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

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
  for (const std::string& line : platform::splitLines(stanza, platform::LastPiece::Keep)) {
    if (const auto field = parseFieldLine(line)) {
      visit(field->key, field->value);
    }
  }
}
