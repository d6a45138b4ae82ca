#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pkgledger/license_expression.h"
#include "pkgledger/license_refs.h"
#include "pkgledger/source_info.h"
#include "pkgledger/spdx_license_list.h"

// The package graph that both SBOM forms write, built once from the records.

enum class SbomPackageKind {
  Source,            // the source package of a record
  Binary,            // a binary package that a record's source builds
  DependencySource,  // a source package that a record depends on but the list does not name
};

// One licence name of the copyright files (without the blanks around it)
// with its SPDX expression.
struct NamedLicense {
  std::string name;
  MappedLicense mapped;
};

// One package of the document. Empty texts where nothing is known.
struct SbomPackage {
  SbomPackageKind kind = SbomPackageKind::Source;
  std::string id;  // unique in the document; ASCII letters, digits, '.' and '-'
  std::string name;
  std::string version;
  std::string architecture;
  // The Maintainer field, "Name <address>", split; the whole text as the name
  // when it has no address.
  std::string supplierName;
  std::string supplierEmail;
  std::string homepage;
  std::string purl;
  // A binary's package type, "deb" or "udeb" (the installer's); "source" otherwise.
  std::string packageType = "source";
  // The licences of the source package's copyright files; a binary carries
  // its source's, whose copyright file it ships.
  std::vector<NamedLicense> licenses;
};

enum class SbomRelation {
  GeneratedFrom,  // a binary from its source
  DependsOn,      // a source on the source of one of its binaries' dependencies
};

// A relation between two packages, named by their positions in the model.
struct SbomRelationship {
  std::size_t from;
  SbomRelation relation;
  std::size_t to;
};

struct SbomModel {
  std::vector<SbomPackage> packages;
  std::vector<std::size_t> described;  // the listed source packages
  std::vector<SbomRelationship> relationships;
  LicenseRefs licenseRefs;  // every LicenseRef- that the packages' expressions use
};

// Builds the graph: per record with a source name (a repeated name and
// version counts once), its source and then its binaries in Binary order, each
// generated from the source; after all records, one package per depended-on
// source that no record holds. Package URLs carry vendor.
SbomModel buildSbomModel(const std::vector<sourceInfo>& records, const std::string& vendor,
                         const SpdxLicenseList& list);

// Returns the package's licences as one SPDX expression: the terms of their
// expressions' conjunctions, each once in order of first use, joined by AND
// (a choice stays one parenthesised term); empty when it has none.
std::string declaredLicense(const SbomPackage& package);
