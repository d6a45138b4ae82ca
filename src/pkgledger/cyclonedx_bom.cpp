/*
 * Encodes a software bill of materials model as a CycloneDX 1.5 JSON document. encodeCycloneDx
 * writes the header and tool metadata, then turns the model's relationships into an optional
 * source ancestor and a list of dependency ids per package. It writes one component per package
 * through writeComponent and ends with a dependency entry for each described package. Each
 * component's licences come either as one expression or as a de-duplicated list of id or name
 * entries.
 */
#include "pkgledger/cyclonedx_bom.h"

#include <algorithm>

#include "platform/json_encoder.h"

namespace {

// One entry of a component's licence list.
struct LicenseEntry {
  const char* field;  // "id" or "name"
  std::string value;
};

// An expression counts as one plain identifier when it holds no blank, plus sign or parenthesis
// and does not start with LicenseRef-: "MIT" qualifies, while "GPL-2.0+" and "MIT OR Apache-2.0"
// do not.
bool isSingleIdentifier(const std::string& expression) {
  return expression.find_first_of(" +()") == std::string::npos && !expression.starts_with("LicenseRef-");
}

std::vector<LicenseEntry> licenseEntries(const SbomPackage& package) {
  std::vector<LicenseEntry> entries;
  for (const NamedLicense& license : package.licenses) {
    const std::string& expression = license.mapped.expression;
    // A single identifier goes out as an id. Otherwise a completely mapped expression goes out as
    // a name, and an incomplete one falls back to the licence's own name.
    LicenseEntry entry = isSingleIdentifier(expression) ? LicenseEntry{"id", expression}
                         : license.mapped.complete      ? LicenseEntry{"name", expression}
                                                        : LicenseEntry{"name", license.name};
    // An entry is dropped when an earlier one has the same value, whatever its field, so two
    // licences that both map to "MIT" give one entry.
    const auto same = [&entry](const LicenseEntry& seen) { return seen.value == entry.value; };
    if (std::find_if(entries.begin(), entries.end(), same) == entries.end()) {
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

void writeLicenses(platform::JsonWriter& json, const SbomPackage& package) {
  // A package without licences gets no licenses key at all.
  if (package.licenses.empty()) {
    return;
  }
  const bool complete = std::all_of(package.licenses.begin(), package.licenses.end(),
                                    [](const NamedLicense& license) { return license.mapped.complete; });
  json.key("licenses");
  json.beginArray();
  const std::string declared = declaredLicense(package);
  // The declared licence is written once as an expression only when every licence mapped
  // completely and that value is not a single identifier. A lone identifier such as "MIT" goes
  // through the entry list instead.
  if (complete && !isSingleIdentifier(declared)) {
    json.beginObject();
    json.key("expression");
    json.string(declared);
    json.endObject();
  } else {
    // An expression cannot carry a licence the SPDX list lacks, named entries can.
    for (const LicenseEntry& entry : licenseEntries(package)) {
      json.beginObject();
      json.key("license");
      json.beginObject();
      json.key(entry.field);
      json.string(entry.value);
      json.endObject();
      json.endObject();
    }
  }
  json.endArray();
}

void writeSupplier(platform::JsonWriter& json, const SbomPackage& package) {
  // There is no supplier object without a name, even when an email is known.
  if (package.supplierName.empty()) {
    return;
  }
  json.key("supplier");
  json.beginObject();
  json.key("name");
  json.string(package.supplierName);
  if (!package.supplierEmail.empty()) {
    json.key("contact");
    json.beginArray();
    json.beginObject();
    json.key("email");
    json.string(package.supplierEmail);
    json.endObject();
    json.endArray();
  }
  json.endObject();
}

// Writes one component; ancestor is the source a binary was built from.
void writeComponent(platform::JsonWriter& json, const SbomPackage& package, const SbomPackage* ancestor) {
  json.beginObject();
  json.key("bom-ref");
  json.string(package.id);
  json.key("type");
  json.string("library");
  writeSupplier(json, package);
  json.key("name");
  json.string(package.name);
  if (!package.version.empty()) {
    json.key("version");
    json.string(package.version);
  }
  writeLicenses(json, package);
  json.key("purl");
  json.string(package.purl);
  if (!package.homepage.empty()) {
    json.key("externalReferences");
    json.beginArray();
    json.beginObject();
    json.key("type");
    json.string("website");
    json.key("url");
    json.string(package.homepage);
    json.endObject();
    json.endArray();
  }
  // Only udeb packages get the package-type property; other types add nothing here.
  if (package.packageType == "udeb") {
    json.key("properties");
    json.beginArray();
    json.beginObject();
    json.key("name");
    json.string("debian:package-type");
    json.key("value");
    json.string(package.packageType);
    json.endObject();
    json.endArray();
  }
  if (ancestor != nullptr) {
    // CycloneDX has no "built from"; a pedigree's ancestor is what a component derives from.
    json.key("pedigree");
    json.beginObject();
    json.key("ancestors");
    json.beginArray();
    json.beginObject();
    json.key("type");
    json.string("library");
    json.key("name");
    json.string(ancestor->name);
    if (!ancestor->version.empty()) {
      json.key("version");
      json.string(ancestor->version);
    }
    json.key("purl");
    json.string(ancestor->purl);
    json.endObject();
    json.endArray();
    json.endObject();
  }
  json.endObject();
}

}  // namespace

std::string encodeCycloneDx(const SbomModel& model, const std::string& timestamp, const std::string& uuid) {
  platform::JsonWriter json;
  json.beginObject();
  json.key("bomFormat");
  json.string("CycloneDX");
  json.key("specVersion");
  json.string("1.5");
  json.key("serialNumber");
  json.string("urn:uuid:" + uuid);
  json.key("version");
  json.number(1);
  json.key("metadata");
  json.beginObject();
  json.key("timestamp");
  json.string(timestamp);
  json.key("tools");
  json.beginObject();
  json.key("components");
  json.beginArray();
  json.beginObject();
  json.key("type");
  json.string("application");
  json.key("name");
  json.string("pkgledger");
  json.key("version");
  json.string(KIT_VERSION);
  json.endObject();
  json.endArray();
  json.endObject();
  json.endObject();

  // Both tables are indexed like model.packages, and relationship.from and .to are indexes into
  // it. A later GeneratedFrom for the same package replaces an earlier ancestor.
  std::vector<const SbomPackage*> ancestors(model.packages.size(), nullptr);
  std::vector<std::vector<std::string>> dependencies(model.packages.size());
  for (const SbomRelationship& relationship : model.relationships) {
    if (relationship.relation == SbomRelation::GeneratedFrom) {
      ancestors[relationship.from] = &model.packages[relationship.to];
    } else {
      // Every relation other than GeneratedFrom counts as a dependency, recorded by the target's
      // id in relationship order.
      dependencies[relationship.from].push_back(model.packages[relationship.to].id);
    }
  }

  json.key("components");
  json.beginArray();
  for (std::size_t i = 0; i < model.packages.size(); ++i) {
    writeComponent(json, model.packages[i], ancestors[i]);
  }
  json.endArray();

  // Every listed source has its (possibly empty) list of dependencies; the
  // others' are unknown and left out, as CycloneDX asks.
  json.key("dependencies");
  json.beginArray();
  for (const std::size_t source : model.described) {
    json.beginObject();
    json.key("ref");
    json.string(model.packages[source].id);
    json.key("dependsOn");
    json.stringArray(dependencies[source], false);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  // The document ends with a line feed after the JSON text.
  return json.text() + "\n";
}
