/*
 * Keeps the shared string table as its parsed DOM plus a vector of every entry's text, with the
 * read entries first. Parsing collects each <si> text and the count attribute. add indexes the
 * plain read entries the first time it is called, then reuses a matching entry or appends the new
 * text to the vector only. add and release keep the reference count. serialize writes the DOM with
 * count and uniqueCount set, then splices the appended entries in as escaped text before the
 * root's closing tag, so read entries keep their runs and hints.
 */
#include "platform/xlsx/shared_strings.h"

#include <cstdlib>

#include "platform/xlsx/cell_text.h"
#include "platform/xlsx/xml_document.h"

namespace platform::xlsx {
namespace {

// A plain entry is one <t> child alone, so it can stand for any cell holding that text.
bool isPlain(const pugi::xml_node& item) {
  pugi::xml_node only = item.first_child();
  // An entry with runs or phonetic parts is never reused, since a cell given its index would show
  // those runs too.
  return only && !only.next_sibling() && localName(only) == "t";
}

bool needsPreserve(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Such texts need xml:space="preserve", or leading and trailing blanks like those in " a" would
  // be dropped on reading.
  return !text.empty() && (blank(text.front()) || blank(text.back()));
}

}  // namespace

std::string stringItemText(const pugi::xml_node& item) {
  std::string text;
  for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
    std::string_view name = localName(child);
    if (name == "t") {
      text += child.text().get();
    } else if (name == "r") {
      // Only the run's first <t> counts; other children such as phonetic runs are ignored.
      text += childElement(child, "t").text().get();
    }
  }
  // Decoding happens once, on the joined text.
  return decodeCellText(text);
}

Result<SharedStrings> SharedStrings::parse(const std::string& content, const std::string& partName) {
  SharedStrings table;
  if (auto parsed = parsePart(table.m_document, content, partName, "sst", "not a shared string table"); !parsed) {
    return tl::unexpected(parsed.error());
  }
  pugi::xml_node root = table.m_document.document_element();
  for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
    if (item.type() == pugi::node_element && localName(item) == "si") {
      table.m_texts.push_back(stringItemText(item));
    }
  }
  // Entries at this index and beyond exist only in m_texts and are written by serialize.
  table.m_readCount = table.m_texts.size();
  // A missing count reads as 0; a negative one is raised to 0.
  table.m_references = std::atoll(root.attribute("count").value());
  if (table.m_references < 0) {
    table.m_references = 0;
  }
  return table;
}

SharedStrings SharedStrings::empty() {
  SharedStrings table;
  pugi::xml_node root = table.m_document.append_child("sst");
  root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // A new table has no read entries to index.
  table.m_indexed = true;
  table.m_dirty = true;
  return table;
}

size_t SharedStrings::add(const std::string& text) {
  if (!m_indexed) {
    // index counts only <si> elements, so it matches positions in m_texts, which parse filled in
    // the same order. When two plain entries share a text, emplace keeps the first.
    size_t index = 0;
    for (pugi::xml_node item = m_document.document_element().first_child(); item; item = item.next_sibling()) {
      if (item.type() != pugi::node_element || localName(item) != "si") {
        continue;
      }
      if (isPlain(item)) {
        m_plainIndex.emplace(m_texts[index], index);
      }
      ++index;
    }
    m_indexed = true;
  }
  ++m_references;
  m_dirty = true;
  // A known text returns its index; a new one gets the next position. Example: with 3 read
  // entries, "x" is added at 3, and adding "x" again returns 3 and counts a second reference.
  auto [it, inserted] = m_plainIndex.emplace(text, m_texts.size());
  if (inserted) {
    m_texts.push_back(text);
  }
  return it->second;
}

// The count never goes below zero.
void SharedStrings::release() {
  if (m_references > 0) {
    --m_references;
  }
  m_dirty = true;
}

std::string SharedStrings::serialize() {
  pugi::xml_node root = m_document.document_element();
  long long unique = static_cast<long long>(m_texts.size());
  // Example: a read count of 0 with 5 entries is written as 5.
  if (m_references < unique) {
    m_references = unique;  // every entry is used at least once
  }
  auto set = [&](const char* name, long long value) {
    pugi::xml_attribute attribute = root.attribute(name);
    if (!attribute) {
      attribute = root.append_attribute(name);
    }
    attribute.set_value(value);
  };
  set("count", m_references);
  set("uniqueCount", unique);
  std::string xml = serializeXml(m_document);
  // With nothing appended, the DOM output already holds the whole table.
  if (m_texts.size() == m_readCount) {
    return xml;
  }

  // New entries are written as text rather than built as DOM nodes: a table of a
  // hundred thousand strings then costs a fraction of the memory and time.
  std::string prefix = qualifiedName(root, "");
  std::string added;
  added.reserve((m_texts.size() - m_readCount) * 32);
  for (size_t i = m_readCount; i < m_texts.size(); ++i) {
    // The whitespace check runs on the encoded text, which is what gets written.
    std::string encoded = encodeCellText(m_texts[i]);
    added += "<" + prefix + "si><" + prefix + (needsPreserve(encoded) ? "t xml:space=\"preserve\">" : "t>");
    for (char c : encoded) {
      switch (c) {
      case '&':
        added += "&amp;";
        break;
      case '<':
        added += "&lt;";
        break;
      case '>':
        added += "&gt;";
        break;
      case '\r':
        added += "&#13;";
        break;  // a raw CR would read back as LF
      default:
        added += c;
      }
    }
    added += "</" + prefix + "t></" + prefix + "si>";
  }
  // root.name() includes any prefix, so the tag matches what serializeXml wrote.
  std::string closing = "</" + std::string(root.name()) + ">";
  size_t at = xml.rfind(closing);
  if (at != std::string::npos) {
    xml.insert(at, added);
  } else {
    at = xml.rfind("/>");  // the root was written empty, as <sst .../>
    xml.replace(at, 2, ">" + added + closing);
  }
  return xml;
}

}  // namespace platform::xlsx
