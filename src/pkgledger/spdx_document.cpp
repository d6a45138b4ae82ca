#include "pkgledger/spdx_document.h"

#include "platform/json_encoder.h"
#include "platform/text.h"

namespace {

constexpr const char* kNoAssertion = "NOASSERTION";

// A package's own entry and every relationship that names it go through this, so the references
// match.
std::string elementId(const SbomPackage& package) { return "SPDXRef-" + package.id; }

// Shows reviewers how each name of the copyright files was read.
std::string licenseComments(const SbomPackage& package) {
  std::vector<std::string> lines{"Licence names of the Debian copyright files and their SPDX expressions:"};
  for (const NamedLicense& license : package.licenses) {
    lines.push_back(license.name + ": " + license.mapped.expression);
  }
  return platform::join(lines, "\n");
}

void writePackage(platform::JsonWriter& json, const SbomPackage& package) {
  json.beginObject();
  json.key("name");
  json.string(package.name);
  json.key("SPDXID");
  json.string(elementId(package));
  // An empty version or homepage is left out rather than written as an empty string.
  if (!package.version.empty()) {
    json.key("versionInfo");
    json.string(package.version);
  }
  json.key("supplier");
  json.string(spdxSupplier(package));
  json.key("downloadLocation");
  json.string(kNoAssertion);
  // Only the copyright files were read, not every file of the package.
  json.key("filesAnalyzed");
  json.boolean(false);
  if (!package.homepage.empty()) {
    json.key("homepage");
    json.string(package.homepage);
  }
  json.key("licenseConcluded");
  json.string(kNoAssertion);
  // An empty declared licence is written as NOASSERTION.
  const std::string declared = declaredLicense(package);
  json.key("licenseDeclared");
  json.string(declared.empty() ? kNoAssertion : declared);
  if (package.kind == SbomPackageKind::Source && !package.licenses.empty()) {
    json.key("licenseComments");
    json.string(licenseComments(package));
  }
  json.key("copyrightText");
  json.string(kNoAssertion);
  // At most one comment is written: a dependency source gets its own comment even when its
  // packageType is udeb.
  if (package.kind == SbomPackageKind::DependencySource) {
    json.key("comment");
    json.string(
        "A source package that a listed package depends on, at the version its dependency's newest binary "
        "names; not listed itself, so its licences are not looked up.");
  } else if (package.packageType == "udeb") {
    json.key("comment");
    json.string("A udeb: a binary package of the Debian installer.");
  }
  json.key("externalRefs");
  json.beginArray();
  json.beginObject();
  json.key("referenceCategory");
  json.string("PACKAGE-MANAGER");
  json.key("referenceType");
  json.string("purl");
  json.key("referenceLocator");
  json.string(package.purl);
  json.endObject();
  json.endArray();
  json.key("primaryPackagePurpose");
  // Source and DependencySource packages are both written as SOURCE.
  json.string(package.kind == SbomPackageKind::Binary ? "INSTALL" : "SOURCE");
  json.endObject();
}

void writeRelationship(platform::JsonWriter& json, const std::string& from, const char* type, const std::string& to) {
  json.beginObject();
  json.key("spdxElementId");
  json.string(from);
  json.key("relationshipType");
  json.string(type);
  json.key("relatedSpdxElement");
  json.string(to);
  json.endObject();
}

}  // namespace

// Without a name the result is NOASSERTION, even when an email is known. With the name "Example
// Team" and an email, the result is "Organization: Example Team (email)".
std::string spdxSupplier(const SbomPackage& package) {
  if (package.supplierName.empty()) {
    return kNoAssertion;
  }
  // A Debian maintainer is often a team, and SPDX has no kind for "person or team".
  std::string supplier = "Organization: " + package.supplierName;
  if (!package.supplierEmail.empty()) {
    supplier += " (" + package.supplierEmail + ")";
  }
  return supplier;
}

std::string encodeSpdx(const SbomModel& model, const std::string& created, const std::string& uuid) {
  platform::JsonWriter json;
  json.beginObject();
  json.key("spdxVersion");
  json.string("SPDX-2.3");
  json.key("dataLicense");
  json.string("CC0-1.0");
  json.key("SPDXID");
  json.string("SPDXRef-DOCUMENT");
  json.key("name");
  json.string("pkgledger-inventory");
  json.key("documentNamespace");
  json.string("https://spdx.org/spdxdocs/pkgledger-inventory-" + uuid);
  json.key("creationInfo");
  json.beginObject();
  json.key("created");
  json.string(created);
  json.key("creators");
  json.stringArray({"Tool: pkgledger-" KIT_VERSION}, false);
  json.endObject();

  json.key("packages");
  json.beginArray();
  for (const SbomPackage& package : model.packages) {
    writePackage(json, package);
  }
  json.endArray();

  json.key("relationships");
  json.beginArray();
  // The DESCRIBES entries come first, then the model's relationships in model order.
  for (const std::size_t described : model.described) {
    writeRelationship(json, "SPDXRef-DOCUMENT", "DESCRIBES", elementId(model.packages[described]));
  }
  for (const SbomRelationship& relationship : model.relationships) {
    // Any relation other than GeneratedFrom is written as DEPENDS_ON.
    writeRelationship(json, elementId(model.packages[relationship.from]),
                      relationship.relation == SbomRelation::GeneratedFrom ? "GENERATED_FROM" : "DEPENDS_ON",
                      elementId(model.packages[relationship.to]));
  }
  json.endArray();

  // The whole section is left out when no LicenseRef is declared.
  if (!model.licenseRefs.declared().empty()) {
    json.key("hasExtractedLicensingInfos");
    json.beginArray();
    for (const ExtractedLicense& license : model.licenseRefs.declared()) {
      json.beginObject();
      json.key("licenseId");
      json.string(license.id);
      json.key("extractedText");
      json.string(license.text);
      json.key("name");
      // The name and extractedText fields both carry the licence name.
      json.string(license.text);
      json.key("comment");
      json.string("A licence name of a Debian copyright file that the SPDX licence list does not hold.");
      json.endObject();
    }
    json.endArray();
  }
  json.endObject();
  // The document ends with a newline.
  return json.text() + "\n";
}
