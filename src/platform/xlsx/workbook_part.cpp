/*
 * Reads and edits the workbook part's XML in place with pugixml, so anything it does not touch
 * keeps its parsed form. parse and empty build the document. sheets reads the sheet list, while
 * addSheet, removeSheet and defineSheetName change it and set m_dirty, which dirty reports.
 * Missing container elements are created in schema order through ensureChildInOrder and
 * kWorkbookOrder. The relationship id attribute is looked up through whatever prefix the root
 * binds to the relationships namespace.
 */
#include "platform/xlsx/workbook_part.h"

#include <cstring>

#include "platform/xlsx/relationships.h"
#include "platform/xlsx/xml_document.h"

namespace platform::xlsx {
namespace {

// CT_Workbook's children in schema order.
const std::vector<std::string_view> kWorkbookOrder = {"fileVersion",    "fileSharing",
                                                      "workbookPr",     "workbookProtection",
                                                      "bookViews",      "sheets",
                                                      "functionGroups", "externalReferences",
                                                      "definedNames",   "calcPr",
                                                      "oleSize",        "customWorkbookViews",
                                                      "pivotCaches",    "smartTagPr",
                                                      "smartTagTypes",  "webPublishing",
                                                      "fileRecoveryPr", "webPublishObjects",
                                                      "extLst"};

// Accepts only element nodes, so text, comments and processing instructions between children are
// passed over.
bool isElement(const pugi::xml_node& node, std::string_view local) {
  return node.type() == pugi::node_element && localName(node) == local;
}

// Tells whether a defined name's formula refers to a sheet ("Sheet1!A1", "'My sheet'!A1").
bool refersTo(const std::string& formula, const std::string& sheet) {
  // An apostrophe in a quoted sheet name is written twice, so "Bob's" is searched for as
  // 'Bob''s'!.
  std::string quoted;
  for (char c : sheet) {
    quoted += c;
    if (c == '\'') {
      quoted += '\'';
    }
  }
  if (formula.find("'" + quoted + "'!") != std::string::npos) {
    return true;
  }
  // An unquoted match counts only at the start or after =, comma, (, space or colon, so sheet
  // "Sheet1" does not match "MySheet1!A1", where the character before is 'y'; the search is
  // case-sensitive.
  for (size_t pos = formula.find(sheet + "!"); pos != std::string::npos; pos = formula.find(sheet + "!", pos + 1)) {
    char before = pos == 0 ? '\0' : formula[pos - 1];
    if (pos == 0 || before == '=' || before == ',' || before == '(' || before == ' ' || before == ':') {
      return true;
    }
  }
  return false;
}

// Shifts an index attribute that pointed at or after a removed sheet.
void shiftIndex(pugi::xml_node node, const char* name, size_t removed, size_t remaining) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) {
    return;
  }
  long value = attribute.as_int();
  // Indexes after the removed tab move down by one; an index on the removed tab stays unless it
  // would now point past the end. With three tabs, removing tab 2 while activeTab is 2 gives
  // remaining 2 and clamps it to 1; removing tab 1 while activeTab is 1 keeps 1, now the former
  // tab 2.
  if (value > static_cast<long>(removed)) {
    attribute.set_value(value - 1);
  } else if (value == static_cast<long>(removed) && value >= static_cast<long>(remaining)) {
    attribute.set_value(remaining == 0 ? 0 : static_cast<long>(remaining) - 1);
  }
}

}  // namespace

Result<WorkbookPart> WorkbookPart::parse(const std::string& content, const std::string& partName) {
  WorkbookPart part;
  if (auto parsed = parsePart(part.m_document, content, partName, "workbook", "not a workbook part"); !parsed) {
    return tl::unexpected(parsed.error());
  }
  return part;
}

WorkbookPart WorkbookPart::empty() {
  WorkbookPart part;
  part.m_document.load_string(
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets/></workbook>");
  // Marked dirty so the part is serialised, since it was never read from a file.
  part.m_dirty = true;
  return part;
}

pugi::xml_node WorkbookPart::sheetsElement() const { return childElement(m_document.document_element(), "sheets"); }

std::string WorkbookPart::relationshipAttribute() const {
  // With a root declaring xmlns:rel for the relationships namespace this gives "rel:id"; "r:id" is
  // the fallback when no prefix is bound to it.
  for (pugi::xml_attribute attribute : m_document.document_element().attributes()) {
    if (std::strncmp(attribute.name(), "xmlns:", 6) == 0 &&
        std::strcmp(attribute.value(), relationship_type::kNamespace) == 0) {
      return std::string(attribute.name() + 6) + ":id";
    }
  }
  return "r:id";
}

std::vector<SheetEntry> WorkbookPart::sheets() const {
  std::vector<SheetEntry> result;
  std::string idAttribute = relationshipAttribute();
  for (pugi::xml_node sheet : sheetsElement().children()) {
    if (isElement(sheet, "sheet")) {
      // A missing name or id attribute yields an empty string rather than leaving the sheet out.
      result.push_back({sheet.attribute("name").value(), sheet.attribute(idAttribute.c_str()).value()});
    }
  }
  return result;
}

void WorkbookPart::addSheet(const std::string& name, const std::string& relationshipId) {
  pugi::xml_node root = m_document.document_element();
  std::string idAttribute = namespacePrefix(root, relationship_type::kNamespace, "r") + ":id";
  pugi::xml_node sheets = ensureChildInOrder(root, "sheets", kWorkbookOrder);
  // The new sheetId is one above the largest present, so ids 1 and 3 give 4; gaps are not reused.
  unsigned maxId = 0;
  for (pugi::xml_node sheet : sheets.children()) {
    if (isElement(sheet, "sheet")) {
      maxId = std::max(maxId, sheet.attribute("sheetId").as_uint());
    }
  }
  pugi::xml_node sheet = sheets.append_child(qualifiedName(root, "sheet").c_str());
  sheet.append_attribute("name") = name.c_str();
  sheet.append_attribute("sheetId") = maxId + 1;
  sheet.append_attribute(idAttribute.c_str()) = relationshipId.c_str();
  m_dirty = true;
}

void WorkbookPart::removeSheet(size_t position) {
  pugi::xml_node root = m_document.document_element();
  pugi::xml_node sheets = sheetsElement();
  size_t index = 0;
  pugi::xml_node removed;
  // The loop runs to the end instead of stopping at the match, so index ends as the number of
  // sheet elements, from which remaining is derived.
  for (pugi::xml_node sheet : sheets.children()) {
    if (!isElement(sheet, "sheet")) {
      continue;
    }
    if (index++ == position) {
      removed = sheet;
    }
  }
  // A position past the last sheet changes nothing and leaves the part clean.
  if (!removed) {
    return;
  }
  // The name is copied before remove_child frees the node its attribute text lives in.
  std::string name = removed.attribute("name").value();
  sheets.remove_child(removed);
  size_t remaining = index - 1;

  if (pugi::xml_node names = childElement(root, "definedNames")) {
    // next is taken first, because a removed node can no longer give its sibling.
    for (pugi::xml_node definedName = names.first_child(); definedName;) {
      pugi::xml_node next = definedName.next_sibling();
      if (isElement(definedName, "definedName")) {
        pugi::xml_attribute local = definedName.attribute("localSheetId");
        // A name goes when it is scoped to the removed sheet or its formula mentions that sheet;
        // names scoped to later sheets get localSheetId lowered by one so they still point at the
        // same sheet.
        if ((local && local.as_uint() == position) || refersTo(definedName.text().get(), name)) {
          names.remove_child(definedName);
        } else if (local && local.as_uint() > position) {
          local.set_value(local.as_uint() - 1);
        }
      }
      definedName = next;
    }
    // The definedNames container is dropped once no element is left in it.
    if (!names.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
      root.remove_child(names);
    }
  }
  // When bookViews is absent childElement gives a null node, whose children range is empty, so
  // nothing is shifted.
  for (pugi::xml_node view : childElement(root, "bookViews").children()) {
    if (!isElement(view, "workbookView")) {
      continue;
    }
    shiftIndex(view, "activeTab", position, remaining);
    shiftIndex(view, "firstSheet", position, remaining);
  }
  m_dirty = true;
}

// Updates the definedName with the same name and localSheetId in place, or appends a new one;
// hidden is removed and re-added only when asked, so a hidden name becomes visible when hidden is
// false.
void WorkbookPart::defineSheetName(size_t position, const std::string& name, const std::string& formula, bool hidden) {
  pugi::xml_node root = m_document.document_element();
  pugi::xml_node names = ensureChildInOrder(root, "definedNames", kWorkbookOrder);
  pugi::xml_node definedName;
  for (pugi::xml_node candidate : names.children()) {
    pugi::xml_attribute local = candidate.attribute("localSheetId");
    if (isElement(candidate, "definedName") && name == candidate.attribute("name").value() && local &&
        local.as_uint() == position) {
      definedName = candidate;
      break;
    }
  }
  if (!definedName) {
    definedName = names.append_child(qualifiedName(root, "definedName").c_str());
    definedName.append_attribute("name") = name.c_str();
    definedName.append_attribute("localSheetId") = static_cast<unsigned>(position);
  }
  definedName.remove_attribute("hidden");
  if (hidden) {
    definedName.append_attribute("hidden") = 1;
  }
  definedName.text().set(formula.c_str());
  m_dirty = true;
}

std::string WorkbookPart::serialize() const { return serializeXml(m_document); }

}  // namespace platform::xlsx
