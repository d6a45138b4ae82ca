/*
 * Reads, edits and writes a package relationships part held as a pugixml DOM, and maps
 * relationship targets to archive entry names written without a leading slash. Each lookup runs
 * list() over the DOM, so findByType and findById see every add and remove made before it. add
 * gives each new relationship the next unused "rIdN" id, and add and remove both mark the part
 * dirty. The free functions work on part names only: one derives the .rels name of a part, one
 * resolves a target into a normalised entry name, and one writes a target from one part to
 * another.
 */
#include "platform/xlsx/relationships.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/text.h"
#include "platform/xlsx/xml_document.h"

namespace platform::xlsx {
namespace {

// Namespace of the root element that empty() creates.
constexpr const char* kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";

// A TargetMode other than exactly "External", or none, counts as internal; absent attributes read
// as empty strings in pugixml.
Relationship fromNode(const pugi::xml_node& node) {
  Relationship relationship;
  relationship.id = node.attribute("Id").value();
  relationship.type = node.attribute("Type").value();
  relationship.target = node.attribute("Target").value();
  relationship.external = std::strcmp(node.attribute("TargetMode").value(), "External") == 0;
  return relationship;
}

// Returns the directory of a part name with its trailing slash ("xl/" of "xl/workbook.xml"), or "".
std::string partDirectory(const std::string& partName) {
  auto slash = partName.rfind('/');
  // A part at the archive root, such as "workbook.xml", has the directory "".
  return slash == std::string::npos ? "" : partName.substr(0, slash + 1);
}

}  // namespace

Result<Relationships> Relationships::parse(const std::string& content, const std::string& partName) {
  Relationships relationships;
  // parsePart fills the DOM; its error is passed on unchanged.
  if (auto parsed = parsePart(relationships.m_document, content, partName, "Relationships", "not a relationships part");
      !parsed) {
    return tl::unexpected(parsed.error());
  }
  return relationships;
}

Relationships Relationships::empty() {
  Relationships relationships;
  pugi::xml_node root = relationships.m_document.append_child("Relationships");
  root.append_attribute("xmlns") = kPackageRelationships;
  // A new part reports itself changed even before anything is added.
  relationships.m_dirty = true;
  return relationships;
}

std::vector<Relationship> Relationships::list() const {
  std::vector<Relationship> result;
  for (pugi::xml_node node : m_document.document_element().children()) {
    // Comments and processing instructions are skipped, and localName ignores any prefix on the
    // element.
    if (node.type() == pugi::node_element && localName(node) == "Relationship") {
      result.push_back(fromNode(node));
    }
  }
  return result;
}

Relationship Relationships::findByType(const std::string& type) const {
  // One without an Id cannot be referenced: taking it would hide a usable one
  // of the same type, and a part added in its place would never be found again.
  for (const Relationship& relationship : list()) {
    if (relationship.type == type && !relationship.id.empty()) {
      return relationship;
    }
  }
  // The default Relationship has an empty id, which is how callers tell "not found".
  return {};
}

Relationship Relationships::findById(const std::string& id) const {
  for (const Relationship& relationship : list()) {
    if (relationship.id == id) {
      return relationship;
    }
  }
  return {};
}

std::string Relationships::add(const std::string& type, const std::string& target, bool external) {
  // Finds the highest id once, on the first add, and then only counts up, so a removed id is not
  // handed out again by this object. Example: ids "rId1", "rId7" and "rIdX" give 8, because strtol
  // reads "X" as 0. Plain "rId" is skipped, and numbers of 2^30 or more are ignored, so the
  // counter stays far from the range of long.
  if (m_nextId == 0) {
    m_nextId = 1;
    for (const Relationship& relationship : list()) {
      if (relationship.id.size() > 3 && relationship.id.starts_with("rId")) {
        long n = std::strtol(relationship.id.c_str() + 3, nullptr, 10);
        if (n >= m_nextId && n < (1L << 30)) {
          m_nextId = n + 1;
        }
      }
    }
  }
  std::string id = "rId" + std::to_string(m_nextId++);
  pugi::xml_node root = m_document.document_element();
  // The new element takes the root's prefix, so it lands in the same namespace as the rest.
  pugi::xml_node node = root.append_child(qualifiedName(root, "Relationship").c_str());
  node.append_attribute("Id") = id.c_str();
  node.append_attribute("Type") = type.c_str();
  node.append_attribute("Target") = target.c_str();
  if (external) {
    node.append_attribute("TargetMode") = "External";
  }
  m_dirty = true;
  return id;
}

void Relationships::remove(const std::string& id) {
  pugi::xml_node root = m_document.document_element();
  for (pugi::xml_node node : root.children()) {
    // Only the first element with that Id goes; a duplicate stays.
    if (node.type() == pugi::node_element && id == node.attribute("Id").value()) {
      root.remove_child(node);
      m_dirty = true;
      return;
    }
  }
}

std::string Relationships::serialize() const { return serializeXml(m_document); }

std::string relationshipsPartName(const std::string& partName) {
  std::string directory = partDirectory(partName);
  // Example: "xl/worksheets/sheet1.xml" gives "xl/worksheets/_rels/sheet1.xml.rels", and the empty
  // name gives the package's "_rels/.rels".
  return directory + "_rels/" + partName.substr(directory.size()) + ".rels";
}

Result<std::string> resolveTarget(const std::string& sourcePartName, const std::string& target) {
  if (target.empty()) {
    return fail("empty relationship target");
  }
  // URLs and backslash paths cannot name an archive entry.
  if (target.find("://") != std::string::npos || target.find('\\') != std::string::npos) {
    return fail("relationship target \"" + target + "\" is not a path in the archive");
  }
  std::string path;
  // A leading slash means the target starts at the package root.
  if (target[0] == '/') {
    path = target.substr(1);
  } else {
    path = partDirectory(sourcePartName) + target;
  }
  std::vector<std::string> segments;
  // Example: from "xl/workbook.xml", "../docProps/app.xml" becomes "xl/../docProps/app.xml", then
  // the segments xl, (popped), docProps, app.xml join to "docProps/app.xml"; empty and "."
  // segments drop out, so "a//./b" gives "a/b".
  for (std::string& segment : splitAt(path, '/')) {
    if (segment == "..") {
      if (segments.empty()) {
        return fail("relationship target \"" + target + "\" leaves the archive");
      }
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(std::move(segment));
    }
  }
  std::string resolved = join(segments, "/");
  // For example "/" or "./" leave no segment.
  if (resolved.empty()) {
    return fail("relationship target \"" + target + "\" names no part");
  }
  return resolved;
}

std::string relativeTarget(const std::string& sourcePartName, const std::string& targetPartName) {
  std::string directory = partDirectory(sourcePartName);
  // Only descends. From "xl/workbook.xml", "xl/worksheets/sheet1.xml" gives
  // "worksheets/sheet1.xml", but "docProps/app.xml" gives "/docProps/app.xml" rather than a ".."
  // path. From a part at the root every target is relative.
  if (targetPartName.starts_with(directory)) {
    return targetPartName.substr(directory.size());
  }
  return "/" + targetPartName;
}

}  // namespace platform::xlsx
