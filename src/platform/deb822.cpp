/*
 * Parses deb822 text into stanzas of ordered fields and looks fields up by name. readStanzas is a
 * single line-by-line pass shared by both entry points; it collects fields until a blank line or
 * the end of text closes the stanza. A lookup scans a stanza's fields in order and the first match
 * wins, so a field name that appears twice yields its first value.
 */
#include "platform/deb822.h"

#include "platform/text.h"

namespace platform {

namespace {

constexpr std::string_view kBlanks = " \t";

bool isBlankLine(std::string_view line) { return line.find_first_not_of(kBlanks) == std::string_view::npos; }

// Reads stanzas line by line; stops after the first one when asked, so a
// caller that needs one record does not scan a whole index.
std::vector<Deb822Stanza> readStanzas(std::string_view text, bool firstOnly) {
  std::vector<Deb822Stanza> stanzas;
  std::vector<Deb822Field> fields;
  // Fields are added only when some were collected, so several blank lines in a row never produce
  // an empty stanza.
  const auto finishStanza = [&] {
    if (!fields.empty()) {
      stanzas.emplace_back(std::move(fields));
      fields.clear();
    }
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (isBlankLine(line)) {
      finishStanza();
      // With firstOnly, the pass stops at the first blank line that closes a non-empty stanza;
      // blank lines before the first field do not stop it.
      if (firstOnly && !stanzas.empty()) {
        break;
      }
      continue;
    }
    if (line.front() == '#') {
      continue;
    }
    // substr(1) removes exactly one leading character, so "  two" keeps one blank and a " ." line
    // is stored as ".".
    if (line.front() == ' ' || line.front() == '\t') {
      if (!fields.empty()) {
        fields.back().value += '\n';
        fields.back().value += line.substr(1);
      }
      continue;
    }
    const std::size_t colon = line.find(':');
    // A colon at position 0 would give an empty field name, so such a line is dropped just like a
    // line with no colon.
    if (colon == std::string_view::npos || colon == 0) {
      continue;
    }
    fields.push_back(
        Deb822Field{std::string(line.substr(0, colon)), std::string(trimCharacters(line.substr(colon + 1), kBlanks))});
  }
  finishStanza();
  if (firstOnly && stanzas.size() > 1) {
    stanzas.resize(1);
  }
  return stanzas;
}

}  // namespace

Deb822Stanza::Deb822Stanza(std::vector<Deb822Field> fields) : m_fields(std::move(fields)) {}

std::optional<std::string_view> Deb822Stanza::field(std::string_view name) const {
  for (const Deb822Field& candidate : m_fields) {
    if (equalsIgnoringAsciiCase(candidate.name, name)) {
      return static_cast<std::string_view>(candidate.value);
    }
  }
  return std::nullopt;
}

std::string_view Deb822Stanza::fieldOr(std::string_view name, std::string_view fallback) const {
  return field(name).value_or(fallback);
}

std::string_view Deb822Stanza::firstLine(std::string_view name) const {
  const std::string_view value = fieldOr(name);
  // A single-line value has no line feed, so find returns npos and substr(0, npos) keeps the whole
  // value.
  return value.substr(0, value.find('\n'));
}

std::vector<Deb822Stanza> parseDeb822(std::string_view text) { return readStanzas(text, false); }

Deb822Stanza firstDeb822Stanza(std::string_view text) {
  std::vector<Deb822Stanza> stanzas = readStanzas(text, true);
  return stanzas.empty() ? Deb822Stanza() : std::move(stanzas.front());
}

std::string_view firstWordOf(std::string_view value) {
  const std::string_view trimmed = trimCharacters(value, " \t\n");
  // For "  glibc (2.36-9)" trimming gives "glibc (2.36-9)" and the word ends at the blank; a
  // one-word value has no separator, so npos keeps it whole.
  return trimmed.substr(0, trimmed.find_first_of(" \t\n"));
}

}  // namespace platform
