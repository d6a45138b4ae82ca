#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform::xlsx {

// Relationship types the layer follows or writes.
namespace relationship_type {
inline constexpr const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr const char* kCalcChain =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
inline constexpr const char* kNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
}  // namespace relationship_type

// One relationship of a part: its id, type and target (an external one is a URL).
struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
};

// A relationships part (.rels) held as DOM, so attributes the layer does not know stay.
class Relationships {
public:
  // Parses a .rels part; the error names the part.
  [[nodiscard]] static Result<Relationships> parse(const std::string& content, const std::string& partName);
  // Returns an empty relationships part.
  static Relationships empty();

  // Returns every relationship in document order.
  std::vector<Relationship> list() const;
  // Returns the first relationship of a type that has an id (empty id when none).
  Relationship findByType(const std::string& type) const;
  // Returns the relationship of an id (empty id when none).
  Relationship findById(const std::string& id) const;
  // Adds a relationship with a fresh id and returns the id.
  std::string add(const std::string& type, const std::string& target, bool external);
  // Removes the relationship of an id, if present.
  void remove(const std::string& id);
  // Serialises the part.
  std::string serialize() const;
  // Tells whether the part was changed since it was read.
  bool dirty() const { return m_dirty; }

private:
  pugi::xml_document m_document;
  long m_nextId = 0;  // 0 until the highest "rIdN" has been looked up
  bool m_dirty = false;
};

// Returns the .rels part name of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string relationshipsPartName(const std::string& partName);

// Resolves a relationship target against the part that holds it into an archive entry
// name; an error when it leaves the archive or is not a plain path.
[[nodiscard]] Result<std::string> resolveTarget(const std::string& sourcePartName, const std::string& target);

// Returns the target text that leads from a part to another part in the archive.
std::string relativeTarget(const std::string& sourcePartName, const std::string& targetPartName);

}  // namespace platform::xlsx
