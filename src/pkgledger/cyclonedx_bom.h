#pragma once

#include <string>

#include "pkgledger/sbom_model.h"

// Encodes the model as a CycloneDX 1.5 BOM in JSON: one component per model
// package (a binary names its source as its pedigree's ancestor), the sources'
// dependencies, and licences as one SPDX expression, or, when some name maps
// to no listed licence, one entry per name: a listed identifier, or a named
// licence holding the name as written (the SPDX expression when it has no
// LicenseRef-). timestamp is the creation time as written; uuid the serial number's.
std::string encodeCycloneDx(const SbomModel& model, const std::string& timestamp, const std::string& uuid);
