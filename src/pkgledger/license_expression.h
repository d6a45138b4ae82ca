#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pkgledger/license_refs.h"
#include "pkgledger/spdx_license_list.h"

// One licence name of a copyright file as an SPDX licence expression.
struct MappedLicense {
  std::string expression;
  // Set when no part of the name needed a LicenseRef- identifier.
  bool complete = false;
  // Set when the expression joins several licences with OR or AND, so that it
  // needs parentheses inside a larger one.
  bool compound = false;
};

// Returns the name without the blanks, tabs and line ends around it (a CRLF
// copyright file leaves a carriage return behind each name): the text that
// mapLicenseName reads and a LicenseRef- keeps.
std::string_view licenseNameText(std::string_view name);

// Maps a DEP-5 licence name ("GPL-2+", "LGPL-2.1+ or Artistic", "GPL-2+ with
// Font exception", "Expat") to an SPDX licence expression whose identifiers
// are on the list (a deprecated one only where no current one fits): a "+"
// form becomes -or-later (or the "+" operator where the list has no -or-later
// identifier), a case variant the list's spelling,
// "with X exception" WITH and the listed exception, "or"/"and" OR/AND with
// DEP-5's comma grouping, and DEP-5's aliases their SPDX identifiers. A licence
// that cannot be mapped becomes a LicenseRef- of refs, a name that does not
// parse as a DEP-5 expression one whole. Nothing for a blank name.
std::optional<MappedLicense> mapLicenseName(std::string_view name, const SpdxLicenseList& list, LicenseRefs& refs);
