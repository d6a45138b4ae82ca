#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "pkgledger/spdx_license_list.h"
#include "platform/result.h"

// One listed source package of an inventory, in the terms in which two
// inventories are compared, whichever form wrote them.
struct InventorySource {
  std::string version;
  // "Name <address>", "Name", or empty when unknown.
  std::string maintainer;
  // The SPDX terms of its declared licence (see conjunctionTerms), a
  // LicenseRef- named by its text alone, so that every form gives the same.
  std::set<std::string> licenseTerms;
  std::set<std::string> binaries;
  std::set<std::string> dependencySources;
};

// The listed sources of one inventory by name; a name listed twice counts once
// (its first record).
using Inventory = std::map<std::string, InventorySource>;

// Reads an inventory that pkgledger wrote: its JSON report (licence names
// mapped with list), its SPDX 2.3 or its CycloneDX 1.5 file, told apart by
// their content. The file is a regular one of at most 256 MiB. The error names
// the file and what is wrong with it.
[[nodiscard]] platform::Result<Inventory> readInventory(const std::string& path, const SpdxLicenseList& list);

// Returns the terms of an SPDX expression, each choice's alternatives in
// byte order, with each LicenseRef- identifier renamed after the text that
// texts gives for it (the identifier kept when texts lacks it).
[[nodiscard]] std::set<std::string> canonicalTerms(std::string_view expression,
                                                   const std::map<std::string, std::string>& texts);

// Returns the maintainer form of an SPDX supplier ("Organization: Name
// (address)" gives "Name <address>"); empty for NOASSERTION.
[[nodiscard]] std::string maintainerOfSupplier(std::string_view supplier);
