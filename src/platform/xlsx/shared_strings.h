#pragma once

#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/result.h"

namespace platform::xlsx {

// The shared string table. Entries read from a file stay as they were (rich text
// runs, phonetic hints); new texts are appended as plain entries.
class SharedStrings {
public:
  // Parses a sharedStrings part; the error names the part.
  [[nodiscard]] static Result<SharedStrings> parse(const std::string& content, const std::string& partName);
  // Returns an empty table.
  static SharedStrings empty();

  // Returns the number of entries.
  size_t size() const { return m_texts.size(); }
  // Returns the text of an entry (runs joined, escapes decoded).
  const std::string& text(size_t index) const { return m_texts[index]; }
  // Returns the index of a plain entry holding text, appending one when needed,
  // and counts one more reference.
  size_t add(const std::string& text);
  // Counts one reference less, for a cell that no longer uses the table.
  void release();
  // Serialises the table with its count and uniqueCount.
  std::string serialize();
  // Tells whether the table was changed since it was read.
  bool dirty() const { return m_dirty; }

private:
  pugi::xml_document m_document;                         // the table as read; new entries are kept apart
  std::vector<std::string> m_texts;                      // every entry's text, read ones first
  size_t m_readCount = 0;                                // entries that come from m_document
  std::unordered_map<std::string, size_t> m_plainIndex;  // built when the first text is added
  bool m_indexed = false;
  long long m_references = 0;
  bool m_dirty = false;
};

// Returns the text of a string item (<si> or <is>): its <t>, or its runs' <t> joined;
// phonetic runs are left out and escapes decoded.
std::string stringItemText(const pugi::xml_node& item);

}  // namespace platform::xlsx
