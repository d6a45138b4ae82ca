/*
 * Wraps pugixml for the package's XML parts: parsing with errors that name the part, raw UTF-8
 * serialisation, and helpers that find or add elements and namespace prefixes by local name, so
 * prefixed and unprefixed documents are handled alike.
 */
#include "platform/xlsx/xml_document.h"

#include <algorithm>
#include <cstring>

namespace platform::xlsx {
namespace {

// Collects everything pugixml prints into one string, chunk by chunk.
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

Result<void> parseXml(pugi::xml_document& document, const std::string& content, const std::string& partName) {
  // parse_ws_pcdata_single keeps <t> </t>; doctype declarations are skipped, never expanded.
  unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
  pugi::xml_parse_result parsed = document.load_buffer(content.data(), content.size(), options);
  if (!parsed) {
    return fail(partName + ": malformed XML at offset " + std::to_string(parsed.offset) + " (" + parsed.description() +
                ")");
  }
  // Text holding only a declaration or comments parses without error yet has no element to work
  // on.
  if (!document.document_element()) {
    return fail(partName + ": no root element");
  }
  return {};
}

Result<void> parsePart(pugi::xml_document& document, const std::string& content, const std::string& partName,
                       std::string_view root, const std::string& refusal) {
  if (auto parsed = parseXml(document, content, partName); !parsed) {
    return parsed;
  }
  // Comparing the local name lets a root such as "x:worksheet" pass for "worksheet".
  if (localName(document.document_element()) != root) {
    return fail(partName + ": " + refusal);
  }
  return {};
}

std::string serializeXml(const pugi::xml_document& document) {
  StringWriter writer;
  writer.out.reserve(4096);
  writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  // The parsed declaration may name another encoding; ours is always UTF-8.
  for (pugi::xml_node child : document.children()) {
    // A fresh declaration was written first, so the parsed one is dropped rather than printed
    // twice.
    if (child.type() == pugi::node_declaration) {
      continue;
    }
    child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  }
  return std::move(writer.out);
}

std::string_view localName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node childElement(const pugi::xml_node& parent, std::string_view local) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && localName(child) == local) {
      return child;
    }
  }
  return {};
}

std::string qualifiedName(const pugi::xml_node& anyNode, std::string_view local) {
  // The first element child of the document node is the root element; its prefix is the one new
  // elements copy.
  pugi::xml_node root = anyNode.root().find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  std::string_view rootName = root.name();
  auto colon = rootName.find(':');
  if (colon == std::string_view::npos) {
    return std::string(local);
  }
  return std::string(rootName.substr(0, colon + 1)) + std::string(local);
}

pugi::xml_node ensureChildInOrder(pugi::xml_node parent, std::string_view local,
                                  const std::vector<std::string_view>& schemaOrder) {
  if (pugi::xml_node existing = childElement(parent, local)) {
    return existing;
  }
  // Names absent from schemaOrder rank -1, so they never count as later siblings.
  auto rank = [&](std::string_view name) -> long {
    auto it = std::find(schemaOrder.begin(), schemaOrder.end(), name);
    return it == schemaOrder.end() ? -1 : it - schemaOrder.begin();
  };
  long ours = rank(local);
  std::string name = qualifiedName(parent, local);
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    // With order {sheetPr, dimension, sheetData} and children sheetPr and sheetData, adding
    // dimension compares ranks 0 and 2 against 1 and lands before sheetData; a name outside the
    // order ranks -1 and goes before the first known sibling.
    if (child.type() == pugi::node_element && rank(localName(child)) > ours) {
      return parent.insert_child_before(name.c_str(), child);
    }
  }
  return parent.append_child(name.c_str());
}

std::string namespacePrefix(pugi::xml_node root, const char* uri, const std::string& preferred) {
  for (pugi::xml_attribute attribute : root.attributes()) {
    // Only prefixed declarations match; a default xmlns attribute has no colon and is never
    // returned.
    if (std::strncmp(attribute.name(), "xmlns:", 6) == 0 && std::strcmp(attribute.value(), uri) == 0) {
      return attribute.name() + 6;
    }
  }
  std::string prefix = preferred;
  // If preferred "r" is already declared for another URI, "r1", then "r2" and so on are tried
  // until one is free.
  for (int n = 1; root.attribute(("xmlns:" + prefix).c_str()); ++n) {
    prefix = preferred + std::to_string(n);
  }
  root.append_attribute(("xmlns:" + prefix).c_str()) = uri;
  return prefix;
}

}  // namespace platform::xlsx
