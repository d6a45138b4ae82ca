#include "pkgledger/inventory_read.h"

#include <nlohmann/json.hpp>

#include "pkgledger/license_expression.h"
#include "pkgledger/license_refs.h"
#include "pkgledger/license_terms.h"
#include "pkgledger/spdx_id.h"
#include "platform/contained_file.h"
#include "platform/text.h"

namespace {

using nlohmann::json;

// Inventories of whole distributions stay far below this.
constexpr std::size_t kInventoryLimit = 256 * 1024 * 1024;

// A missing key and a value that is not a string both give an empty string, so callers treat them
// alike.
std::string text(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Returns a shared null value when the key is missing. A range loop over a null json visits
// nothing, and find on it finds nothing, so callers can chain and loop without checks.
const json& member(const json& object, const char* key) {
  static const json kNothing;
  const auto found = object.find(key);
  return found != object.end() ? *found : kNothing;
}

// "Name <address>" as the SBOM forms split it, so every form compares alike.
std::string maintainerText(std::string_view name, std::string_view email) {
  const std::string trimmed = platform::trimBlanks(name);
  if (email.empty()) {
    return trimmed;
  }
  // An address with no name also serves as the name: ("", "a@b") gives "a@b <a@b>".
  return (trimmed.empty() ? std::string(email) : trimmed) + " <" + std::string(email) + ">";
}

// Text without a '<' followed later by a '>' is kept whole, trimmed. Otherwise the text before '<'
// is the name and the text between the brackets the address, and anything after '>' is dropped.
std::string normalMaintainer(std::string_view maintainer) {
  const std::string whole = platform::trimBlanks(maintainer);
  const std::size_t open = whole.find('<');
  const std::size_t close = open == std::string::npos ? std::string::npos : whole.find('>', open);
  if (close == std::string::npos) {
    return whole;
  }
  return maintainerText(static_cast<std::string_view>(whole).substr(0, open),
                        static_cast<std::string_view>(whole).substr(open + 1, close - open - 1));
}

// Maps a copyright file's licence name as the SBOM forms do.
void addNameTerms(std::string_view name, const SpdxLicenseList& list, std::set<std::string>& terms) {
  // Each name gets its own LicenseRefs, so the extracted texts belong to that name only. A name
  // that maps to nothing adds no terms.
  LicenseRefs refs;
  const auto mapped = mapLicenseName(name, list, refs);
  if (!mapped) {
    return;
  }
  // Maps each declared ref id to its text, so canonicalTerms can rename refs by their text.
  std::map<std::string, std::string> texts;
  for (const ExtractedLicense& license : refs.declared()) {
    texts.emplace(license.id, license.text);
  }
  terms.merge(canonicalTerms(mapped->expression, texts));
}

std::set<std::string> stringSet(const json& array) {
  std::set<std::string> items;
  if (array.is_array()) {
    for (const json& item : array) {
      // Values that are not strings and empty strings are skipped; a value that is not an array
      // yields an empty set.
      if (item.is_string() && !item.get<std::string>().empty()) {
        items.insert(item.get<std::string>());
      }
    }
  }
  return items;
}

// Records without a SourceName are skipped, and a repeated name keeps the first record's data.
Inventory fromReport(const json& records, const SpdxLicenseList& list) {
  Inventory inventory;
  for (const json& record : records) {
    const std::string name = text(record, "SourceName");
    if (name.empty() || inventory.contains(name)) {
      continue;
    }
    InventorySource source{text(record, "Version"),
                           normalMaintainer(text(record, "Maintainer")),
                           {},
                           stringSet(member(record, "Binary")),
                           stringSet(member(record, "DependsSource"))};
    source.dependencySources.erase(name);  // a source depending on itself is no dependency
    for (const std::string& licence : stringSet(member(record, "Licenses"))) {
      addNameTerms(licence, list, source.licenseTerms);
    }
    inventory.emplace(name, std::move(source));
  }
  return inventory;
}

// The sources are the packages the document DESCRIBES. A second pass over the relationships then
// adds binaries (elements GENERATED_FROM a source) and dependency sources (packages a source
// DEPENDS_ON), by name. The first pass must finish first, so that sourceNames holds every source
// before the second pass looks them up. Licence refs are renamed using the document's own
// extracted texts.
Inventory fromSpdx(const json& document) {
  std::map<std::string, const json*> packages;
  for (const json& package : member(document, "packages")) {
    packages.emplace(text(package, "SPDXID"), &package);
  }
  std::map<std::string, std::string> refTexts;
  for (const json& extracted : member(document, "hasExtractedLicensingInfos")) {
    refTexts.emplace(text(extracted, "licenseId"), text(extracted, "extractedText"));
  }
  const auto nameOf = [&packages](const std::string& id) {
    const auto found = packages.find(id);
    return found == packages.end() ? std::string() : text(*found->second, "name");
  };
  Inventory inventory;
  std::map<std::string, std::string> sourceNames;  // SPDXID -> name of the listed sources
  for (const json& relationship : member(document, "relationships")) {
    const std::string type = text(relationship, "relationshipType");
    const std::string id = text(relationship, "relatedSpdxElement");
    const auto package = packages.find(id);
    // A DESCRIBES relationship is skipped when its target is not a listed package or its name is
    // already in the inventory.
    if (type != "DESCRIBES" || package == packages.end() || inventory.contains(nameOf(id))) {
      continue;
    }
    const json& p = *package->second;
    const std::string declared = text(p, "licenseDeclared");
    InventorySource source{text(p, "versionInfo"),
                           maintainerOfSupplier(text(p, "supplier")),
                           declared == "NOASSERTION" ? std::set<std::string>() : canonicalTerms(declared, refTexts),
                           {},
                           {}};
    inventory.emplace(nameOf(id), std::move(source));
    sourceNames.emplace(id, nameOf(id));
  }
  for (const json& relationship : member(document, "relationships")) {
    const std::string type = text(relationship, "relationshipType");
    const std::string from = text(relationship, "spdxElementId");
    const std::string to = text(relationship, "relatedSpdxElement");
    if (type == "GENERATED_FROM" && sourceNames.contains(to)) {
      inventory[sourceNames[to]].binaries.insert(nameOf(from));
    } else if (type == "DEPENDS_ON" && sourceNames.contains(from)) {
      inventory[sourceNames[from]].dependencySources.insert(nameOf(to));
    }
  }
  return inventory;
}

// An entry holds an expression, a listed id or a name. Expressions are canonicalised without ref
// texts, ids are taken as they stand, and names are mapped through the licence list.
std::set<std::string> cycloneDxTerms(const json& component, const SpdxLicenseList& list) {
  std::set<std::string> terms;
  for (const json& entry : member(component, "licenses")) {
    if (entry.contains("expression")) {
      terms.merge(canonicalTerms(text(entry, "expression"), {}));
      continue;
    }
    const json& licence = member(entry, "license");
    if (const std::string id = text(licence, "id"); !id.empty()) {
      terms.insert(id);
    } else {
      // A name is a copyright file's licence name or a whole expression.
      addNameTerms(text(licence, "name"), list, terms);
    }
  }
  return terms;
}

// The sources are the components that have an entry in dependencies, and their dependsOn targets
// become dependency sources. Binaries are found afterwards: a component is a binary of a source
// when one of its pedigree ancestors has that source's purl.
Inventory fromCycloneDx(const json& bom, const SpdxLicenseList& list) {
  std::map<std::string, const json*> components;
  for (const json& component : member(bom, "components")) {
    components.emplace(text(component, "bom-ref"), &component);
  }
  const auto nameOf = [&components](const std::string& ref) {
    const auto found = components.find(ref);
    return found == components.end() ? std::string() : text(*found->second, "name");
  };
  Inventory inventory;
  std::map<std::string, std::string> sourceByPurl;  // purl -> name of the listed sources
  // Every listed source, and only those, has its entry in dependencies.
  for (const json& dependency : member(bom, "dependencies")) {
    const std::string ref = text(dependency, "ref");
    const auto component = components.find(ref);
    if (component == components.end() || inventory.contains(nameOf(ref))) {
      continue;
    }
    const json& c = *component->second;
    const json& supplier = member(c, "supplier");
    const json& contact = member(supplier, "contact");
    InventorySource source{
        text(c, "version"),
        maintainerText(text(supplier, "name"), contact.is_array() && !contact.empty() ? text(contact[0], "email") : ""),
        cycloneDxTerms(c, list),
        {},
        {}};
    for (const json& target : member(dependency, "dependsOn")) {
      if (target.is_string()) {
        source.dependencySources.insert(nameOf(target.get<std::string>()));
      }
    }
    // Sources are recorded by purl here so the pass over the components below can match ancestors
    // to them.
    sourceByPurl.emplace(text(c, "purl"), nameOf(ref));
    inventory.emplace(nameOf(ref), std::move(source));
  }
  for (const json& component : member(bom, "components")) {
    for (const json& ancestor : member(member(component, "pedigree"), "ancestors")) {
      if (const auto source = sourceByPurl.find(text(ancestor, "purl")); source != sourceByPurl.end()) {
        inventory[source->second].binaries.insert(text(component, "name"));
      }
    }
  }
  return inventory;
}

// Characters that continue an identifier after "LicenseRef-": ASCII letters, digits, '.' and '-'.
// The first other character ends it.
bool isLicenseRefCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::set<std::string> canonicalTerms(std::string_view expression, const std::map<std::string, std::string>& texts) {
  constexpr std::string_view kRef = "LicenseRef-";
  std::string renamed;
  std::size_t pos = 0;
  for (std::size_t at = expression.find(kRef); at != std::string_view::npos; at = expression.find(kRef, pos)) {
    std::size_t end = at + kRef.size();
    while (end < expression.size() && isLicenseRefCharacter(expression[end])) {
      ++end;
    }
    const std::string id(expression.substr(at, end - at));
    const auto found = texts.find(id);
    renamed += expression.substr(pos, at - pos);
    // Without the suffix that keeps one document's identifiers apart.
    renamed += found == texts.end() ? id : std::string(kRef) + spdxIdString(found->second);
    pos = end;
  }
  renamed += expression.substr(pos);
  std::set<std::string> terms;
  for (const std::string& term : conjunctionTerms(renamed)) {
    terms.insert(sortedChoice(term));
  }
  return terms;
}

std::string maintainerOfSupplier(std::string_view supplier) {
  // NOASSERTION gives no maintainer. Otherwise an "Organization: " or "Person: " prefix is
  // stripped, in that order.
  if (supplier == "NOASSERTION") {
    return "";
  }
  for (const std::string_view kind : {"Organization: ", "Person: "}) {
    if (supplier.starts_with(kind)) {
      supplier.remove_prefix(kind.size());
    }
  }
  const std::size_t open = supplier.rfind(" (");
  // Only a trailing " (…)" is read as the address; text without one is all name.
  if (open == std::string_view::npos || !supplier.ends_with(')')) {
    return maintainerText(supplier, "");
  }
  // open + 2 skips " (", and the length leaves off the closing ")".
  return maintainerText(supplier.substr(0, open), supplier.substr(open + 2, supplier.size() - open - 3));
}

platform::Result<Inventory> readInventory(const std::string& path, const SpdxLicenseList& list) {
  // The file is read only if it is a regular file within the 256 MiB limit.
  const auto content = platform::readRegularFile(path, kInventoryLimit);
  if (!content) {
    return tl::unexpected(content.error());
  }
  // Parses without exceptions: malformed input comes back as a discarded value instead of
  // throwing.
  const json document = json::parse(*content, nullptr, false);
  if (document.is_discarded()) {
    return platform::fail(path + ": not JSON: neither a pkgledger JSON report nor an SPDX or CycloneDX file");
  }
  if (document.is_array()) {
    return fromReport(document, list);
  }
  if (document.is_object() && document.contains("spdxVersion")) {
    return fromSpdx(document);
  }
  if (document.is_object() && text(document, "bomFormat") == "CycloneDX") {
    return fromCycloneDx(document, list);
  }
  return platform::fail(path + ": neither a pkgledger JSON report (an array of records) nor an SPDX or CycloneDX file");
}
