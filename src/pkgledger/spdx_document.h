#pragma once

#include <string>

#include "pkgledger/sbom_model.h"

// Encodes the model as an SPDX 2.3 document in JSON: one package per model
// package (files not analysed), the document describing the listed sources,
// GENERATED_FROM and DEPENDS_ON relationships, licences as SPDX expressions
// with every LicenseRef- declared with its text. created is the creation time
// as written; uuid ends the document namespace.
std::string encodeSpdx(const SbomModel& model, const std::string& created, const std::string& uuid);

// Returns the package's supplier in the SPDX form "Organization: Name
// (address)"; NOASSERTION when the maintainer is unknown.
std::string spdxSupplier(const SbomPackage& package);
