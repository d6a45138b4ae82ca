/*
 * Builds the package graph that both SBOM forms write. buildSbomModel feeds each record to a
 * ModelBuilder, which appends the record's source package and then its binaries, each with a
 * GeneratedFrom link. finish walks the stored sources a second time to add DependsOn links,
 * creating a dependency-source package for each depended-on name that no record added. Packages
 * are referred to by their index in the model's package vector. Ids are made unique by UniqueIds
 * as each package is added.
 */
#include "pkgledger/sbom_model.h"

#include <algorithm>
#include <map>

#include "pkgledger/license_terms.h"
#include "pkgledger/package_url.h"
#include "pkgledger/spdx_id.h"
#include "platform/text.h"

namespace {

// Names that mapLicenseName does not map are dropped. refs is passed through so that the model's
// licenseRefs collects every LicenseRef- a mapping uses.
std::vector<NamedLicense> mapLicenses(const std::vector<std::string>& names, const SpdxLicenseList& list,
                                      LicenseRefs& refs) {
  std::vector<NamedLicense> licenses;
  for (const std::string& name : names) {
    if (auto mapped = mapLicenseName(name, list, refs)) {
      licenses.push_back({std::string(licenseNameText(name)), std::move(*mapped)});
    }
  }
  return licenses;
}

void setSupplier(SbomPackage& package, const std::string& maintainer) {
  // "Team <list>" gives the name Team and the email list. "<list>" alone gives list for both. A
  // '<' with no later '>' leaves the whole text as the name.
  const std::string text = platform::trimBlanks(maintainer);
  const std::size_t open = text.find('<');
  const std::size_t close = open == std::string::npos ? std::string::npos : text.find('>', open);
  if (close == std::string::npos) {
    package.supplierName = text;
    return;
  }
  package.supplierEmail = text.substr(open + 1, close - open - 1);
  package.supplierName = platform::trimBlanks(static_cast<std::string_view>(text).substr(0, open));
  if (package.supplierName.empty()) {
    package.supplierName = package.supplierEmail;
  }
}

// Returns the first BinaryPackages entry with that name, or nullptr when the record has no details
// for it.
const BinaryPackage* findBinary(const sourceInfo& record, const std::string& name) {
  const auto found = std::find_if(record.BinaryPackages.begin(), record.BinaryPackages.end(),
                                  [&name](const BinaryPackage& binary) { return binary.Name == name; });
  return found == record.BinaryPackages.end() ? nullptr : &*found;
}

class ModelBuilder {
public:
  ModelBuilder(const std::string& vendor, const SpdxLicenseList& list) : m_vendor(vendor), m_list(list) {}

  void addRecord(const sourceInfo& record) {
    // Dependency sources are added only in finish, so this finds only sources from earlier
    // records: a repeated name and version adds nothing.
    if (record.SourceName.empty() || findSource(record.SourceName, &record.Version)) {
      return;
    }
    const std::size_t source = add(SbomPackageKind::Source, "Source-" + record.SourceName + "-" + record.Version,
                                   record.SourceName, record.Version, "source");
    // The reference is used only before the binaries are added, since each add may grow packages
    // and move its elements; the binary loop below indexes instead.
    SbomPackage& package = m_model.packages[source];
    setSupplier(package, record.Maintainer);
    package.homepage = record.Homepage;
    package.licenses = mapLicenses(record.Licenses, m_list, m_model.licenseRefs);
    m_model.described.push_back(source);
    // The record is kept by pointer for finish, so records must outlive the builder, as they do
    // within buildSbomModel.
    m_sources.push_back({source, &record});

    std::vector<std::string> seen;
    for (const std::string& name : record.Binary) {
      // Empty names and repeats in Binary are skipped, so each binary appears once per source.
      if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end()) {
        continue;
      }
      seen.push_back(name);
      const BinaryPackage* details = findBinary(record, name);
      // Without a BinaryPackages entry, version and architecture stay empty and the type falls
      // back to deb.
      const std::string version = details ? details->Version : "";
      const std::string architecture = details ? details->Architecture : "";
      const std::size_t binary = add(SbomPackageKind::Binary, "Binary-" + name + "-" + version + "-" + architecture,
                                     name, version, architecture);
      m_model.packages[binary].packageType = details ? details->Type : "deb";
      setSupplier(m_model.packages[binary], record.Maintainer);
      // A binary takes a copy of its source's mapped licences.
      m_model.packages[binary].licenses = m_model.packages[source].licenses;
      m_model.relationships.push_back({binary, SbomRelation::GeneratedFrom, source});
    }
  }

  // Links every source to the sources it depends on, once all listed sources exist.
  SbomModel finish() {
    for (const auto& [source, record] : m_sources) {
      for (const std::string& name : record->DependsSource) {
        // Empty names and a source naming itself get no link.
        if (name.empty() || name == record->SourceName) {
          continue;
        }
        // The match is by name only, so the first source added with that name is reused, whatever
        // its version: a listed source, or a dependency source made for an earlier record.
        std::optional<std::size_t> target = findSource(name, nullptr);
        if (!target) {
          const auto version = record->DependsSourceVersions.find(name);
          // The version comes from the depending record's DependsSourceVersions and is empty when
          // that map lacks the name.
          target = add(SbomPackageKind::DependencySource, "Source-" + name, name,
                       version == record->DependsSourceVersions.end() ? "" : version->second, "source");
        }
        m_model.relationships.push_back({source, SbomRelation::DependsOn, *target});
      }
    }
    // The model is moved out, leaving the builder's copy moved-from; buildSbomModel calls finish
    // once.
    return std::move(m_model);
  }

private:
  std::size_t add(SbomPackageKind kind, const std::string& idText, const std::string& name, const std::string& version,
                  const std::string& architecture) {
    SbomPackage package;
    package.kind = kind;
    package.id = m_ids.claim(spdxIdString(idText));
    package.name = name;
    package.version = version;
    package.architecture = architecture;
    package.purl = debianPackageUrl(m_vendor, name, version, architecture);
    m_model.packages.push_back(std::move(package));
    const std::size_t index = m_model.packages.size() - 1;
    // Binaries are not indexed by name, so findSource finds only source and dependency-source
    // packages.
    if (kind != SbomPackageKind::Binary) {
      m_sourcesByName[name].push_back(index);
    }
    return index;
  }

  // Finds a source package by name, and by version when one is given.
  std::optional<std::size_t> findSource(const std::string& name, const std::string* version) const {
    const auto named = m_sourcesByName.find(name);
    if (named == m_sourcesByName.end()) {
      return std::nullopt;
    }
    for (const std::size_t index : named->second) {
      if (version == nullptr || m_model.packages[index].version == *version) {
        return index;
      }
    }
    return std::nullopt;
  }

  // Held by reference, so vendor and list must outlive the builder, as they do within
  // buildSbomModel.
  const std::string& m_vendor;
  const SpdxLicenseList& m_list;
  SbomModel m_model;
  UniqueIds m_ids;
  std::vector<std::pair<std::size_t, const sourceInfo*>> m_sources;
  std::map<std::string, std::vector<std::size_t>> m_sourcesByName;  // in the order added
};

}  // namespace

SbomModel buildSbomModel(const std::vector<sourceInfo>& records, const std::string& vendor,
                         const SpdxLicenseList& list) {
  ModelBuilder builder(vendor, list);
  for (const sourceInfo& record : records) {
    builder.addRecord(record);
  }
  return builder.finish();
}

std::string declaredLicense(const SbomPackage& package) {
  std::vector<std::string> terms;
  for (const NamedLicense& license : package.licenses) {
    // Terms are collected across all of the package's licences, so two licences that both map to
    // the same term give that term once.
    addDistinctTerms(license.mapped.expression, terms);
  }
  return joinTerms(terms);
}
