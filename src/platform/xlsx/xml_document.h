#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform::xlsx {

// Parses one XML part into a DOM that keeps whitespace-only text of an element
// (a cell text of one blank) and resolves no external entities. The error names the part.
[[nodiscard]] Result<void> parseXml(pugi::xml_document& document, const std::string& content,
                                    const std::string& partName);

// Parses a part like parseXml and checks that its root element has the given
// local name; otherwise the error is partName, ": " and refusal.
[[nodiscard]] Result<void> parsePart(pugi::xml_document& document, const std::string& content,
                                     const std::string& partName, std::string_view root, const std::string& refusal);

// Serialises a DOM as UTF-8 with an XML declaration and no added indentation.
std::string serializeXml(const pugi::xml_document& document);

// Returns an element's name without its namespace prefix ("x:row" -> "row").
std::string_view localName(const pugi::xml_node& node);

// Returns the first child element with the given local name (null node when none).
pugi::xml_node childElement(const pugi::xml_node& parent, std::string_view local);

// Returns the name for a new element beside others of parent's document: the local
// name with the prefix that the document's root element uses.
std::string qualifiedName(const pugi::xml_node& anyNode, std::string_view local);

// Returns the child element with the given local name, inserting it before the first
// sibling that comes later in schemaOrder when it is missing. Elements not named in
// schemaOrder keep their place.
pugi::xml_node ensureChildInOrder(pugi::xml_node parent, std::string_view local,
                                  const std::vector<std::string_view>& schemaOrder);

// Returns the prefix the root element declares for a namespace URI, declaring one
// (preferred, or preferred with a number) when there is none.
std::string namespacePrefix(pugi::xml_node root, const char* uri, const std::string& preferred);

}  // namespace platform::xlsx
