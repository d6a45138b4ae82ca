#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pkgledger/spdx_license_list.h"
#include "platform/result.h"

// The environment variable that names the package URL vendor for a
// derivative whose os-release ID is not the vendor its packages carry.
inline constexpr const char* kVendorVariable = "PKGLEDGER_PURL_VENDOR";

// What the SBOM forms need besides the records, read before the run starts so
// that a missing piece stops it before any package is looked up.
struct SbomSettings {
  SpdxLicenseList licenses;
  std::string vendor;
  std::time_t created = 0;
};

// Returns the value of the ID line of os-release content, unquoted; nothing
// when there is no such line.
std::optional<std::string> osReleaseId(std::string_view content);

// Tells whether text is usable as a vendor: what os-release allows in ID,
// lower-case letters, digits, '.', '_' and '-', at least one of them.
bool isVendorName(std::string_view text);

// Returns the vendor: the override when given (null or empty means none),
// otherwise the ID of the first readable os-release file of the paths. The
// error says what was wrong and how to set the vendor.
[[nodiscard]] platform::Result<std::string> purlVendor(const char* override,
                                                       const std::vector<std::string>& osReleasePaths);

// Returns the creation time: sourceDateEpoch, a whole number of seconds since
// 1970 (null or empty means unset), or else now. A value that is not such a
// number, or lies past the year 9999, is an error.
[[nodiscard]] platform::Result<std::time_t> creationTime(const char* sourceDateEpoch, std::time_t now);

// Gathers the settings from the environment (PKGLEDGER_PURL_VENDOR,
// SOURCE_DATE_EPOCH), /etc/os-release (or /usr/lib/os-release) and Debian's
// SPDX licence lists.
[[nodiscard]] platform::Result<SbomSettings> loadSbomSettings();
