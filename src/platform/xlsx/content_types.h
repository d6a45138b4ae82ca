#pragma once

#include <pugixml.hpp>
#include <string>

#include "platform/result.h"

namespace platform::xlsx {

// Content types of the parts the layer adds.
namespace content_type {
inline constexpr const char* kWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* kSharedStrings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr const char* kStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
inline constexpr const char* kRelationships = "application/vnd.openxmlformats-package.relationships+xml";
}  // namespace content_type

// The [Content_Types].xml part held as DOM.
class ContentTypes {
public:
  // Parses the part; the error names it.
  [[nodiscard]] static Result<ContentTypes> parse(const std::string& content, const std::string& partName);
  // Returns the content types of a new workbook: rels and xml defaults, no overrides.
  static ContentTypes empty();

  // Sets the override of a part ("/xl/worksheets/sheet2.xml"), replacing an earlier one.
  void setOverride(const std::string& partName, const std::string& contentType);
  // Removes the override of a part, if present.
  void removeOverride(const std::string& partName);
  // Adds a default for a file extension unless one exists.
  void ensureDefault(const std::string& extension, const std::string& contentType);
  // Serialises the part.
  std::string serialize() const;
  // Tells whether the part was changed since it was read.
  bool dirty() const { return m_dirty; }

private:
  pugi::xml_document m_document;
  bool m_dirty = false;
};

}  // namespace platform::xlsx
