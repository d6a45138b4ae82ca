#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Holds one field of a deb822 stanza ("Name: value" and its folded lines).
struct Deb822Field {
  std::string name;
  // The first line's text after the colon, blanks trimmed; each continuation
  // line follows after a line feed with its leading blank or tab removed.
  std::string value;
};

// Holds one stanza of a deb822 file (a package index, a status file, the
// output of `apt-cache show`): its fields in the order they were written.
class Deb822Stanza {
public:
  explicit Deb822Stanza(std::vector<Deb822Field> fields = {});

  // Returns the value of the first field whose name equals name (field names
  // compare without regard to ASCII case), or nothing when there is none.
  [[nodiscard]] std::optional<std::string_view> field(std::string_view name) const;

  // Returns the value of field name, or empty text when the stanza lacks it.
  [[nodiscard]] std::string_view fieldOr(std::string_view name, std::string_view fallback = {}) const;

  // Returns the first line of field name's value (for "Source: glibc (2.36-9)"
  // style fields read word by word), or empty text when the stanza lacks it.
  [[nodiscard]] std::string_view firstLine(std::string_view name) const;

  [[nodiscard]] const std::vector<Deb822Field>& fields() const { return m_fields; }
  [[nodiscard]] bool empty() const { return m_fields.empty(); }

private:
  std::vector<Deb822Field> m_fields;
};

// Splits text into stanzas at blank lines (empty or only blanks and tabs).
// A line that starts with a blank or tab continues the field before it; a
// line starting with '#' is a comment; any other line without a colon, or a
// continuation line before any field, is ignored. A trailing carriage return
// is removed from every line. Stanzas without fields are dropped.
[[nodiscard]] std::vector<Deb822Stanza> parseDeb822(std::string_view text);

// Returns the first stanza of text (empty when text holds none), reading no
// further than its end.
[[nodiscard]] Deb822Stanza firstDeb822Stanza(std::string_view text);

// Returns the first blank-separated word of a field value: "glibc" of
// "glibc (2.36-9)"; empty for an empty value.
[[nodiscard]] std::string_view firstWordOf(std::string_view value);

}  // namespace platform
