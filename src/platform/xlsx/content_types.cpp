/*
 * Keeps a package's content-types part as a pugixml document and edits its Default and Override
 * entries in place, setting m_dirty whenever an edit changes the tree. parse loads an existing
 * part through parsePart, and empty builds a fresh part with the rels and xml defaults.
 * setOverride and ensureDefault then add entries, and serialize writes the document back. The
 * editing methods work on document_element, so they expect a document that came from parse or
 * empty.
 */
#include "platform/xlsx/content_types.h"

#include <strings.h>

#include "platform/xlsx/xml_document.h"

namespace platform::xlsx {

Result<ContentTypes> ContentTypes::parse(const std::string& content, const std::string& partName) {
  ContentTypes types;
  if (auto parsed = parsePart(types.m_document, content, partName, "Types", "no Types element"); !parsed) {
    return tl::unexpected(parsed.error());
  }
  return types;
}

ContentTypes ContentTypes::empty() {
  ContentTypes types;
  pugi::xml_node root = types.m_document.append_child("Types");
  root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/content-types";
  types.ensureDefault("rels", content_type::kRelationships);
  types.ensureDefault("xml", "application/xml");
  return types;
}

void ContentTypes::setOverride(const std::string& partName, const std::string& contentType) {
  // Removing first means a part name never ends up with two overrides, even when the old one was
  // stored with other letter case.
  removeOverride(partName);
  pugi::xml_node root = m_document.document_element();
  pugi::xml_node node = root.append_child(qualifiedName(root, "Override").c_str());
  node.append_attribute("PartName") = partName.c_str();
  node.append_attribute("ContentType") = contentType.c_str();
  m_dirty = true;
}

void ContentTypes::removeOverride(const std::string& partName) {
  pugi::xml_node root = m_document.document_element();
  for (pugi::xml_node node = root.first_child(); node;) {
    // The next sibling is taken before the removal, because removing node invalidates it.
    pugi::xml_node next = node.next_sibling();
    // Part names compare case-insensitively in OPC.
    if (localName(node) == "Override" && strcasecmp(node.attribute("PartName").value(), partName.c_str()) == 0) {
      root.remove_child(node);
      m_dirty = true;
    }
    node = next;
  }
}

void ContentTypes::ensureDefault(const std::string& extension, const std::string& contentType) {
  pugi::xml_node root = m_document.document_element();
  for (pugi::xml_node node : root.children()) {
    // Extensions match case-insensitively, so an existing "XML" default stops a second "xml" one
    // from being added.
    if (localName(node) == "Default" && strcasecmp(node.attribute("Extension").value(), extension.c_str()) == 0) {
      return;
    }
  }
  // Defaults come before overrides by convention.
  pugi::xml_node first = childElement(root, "Override");
  std::string name = qualifiedName(root, "Default");
  pugi::xml_node node = first ? root.insert_child_before(name.c_str(), first) : root.append_child(name.c_str());
  node.append_attribute("Extension") = extension.c_str();
  node.append_attribute("ContentType") = contentType.c_str();
  m_dirty = true;
}

std::string ContentTypes::serialize() const { return serializeXml(m_document); }

}  // namespace platform::xlsx
