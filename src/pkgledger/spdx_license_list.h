#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// Where Debian installs the SPDX licence list (node-spdx-license-ids: current
// and deprecated identifiers) and the SPDX exception list
// (node-spdx-exceptions), each a JSON array of identifiers.
inline constexpr const char* kSpdxLicenseIdsPath = "/usr/share/nodejs/spdx-license-ids/index.json";
inline constexpr const char* kSpdxDeprecatedIdsPath = "/usr/share/nodejs/spdx-license-ids/deprecated.json";
inline constexpr const char* kSpdxExceptionIdsPath = "/usr/share/nodejs/spdx-exceptions/index.json";

// The current SPDX licence and exception identifiers, looked up the way SPDX
// matches them: without regard to ASCII case.
class SpdxLicenseList {
public:
  // Builds a list from the identifiers themselves.
  SpdxLicenseList(const std::vector<std::string>& licenses, const std::vector<std::string>& exceptions,
                  const std::vector<std::string>& deprecated = {});

  // Returns the list's spelling of a current licence identifier, or nothing
  // when the list does not hold it.
  std::optional<std::string> license(std::string_view id) const;
  // Returns the list's spelling of a deprecated licence identifier, still a
  // valid one though the list names a better, or nothing.
  std::optional<std::string> deprecatedLicense(std::string_view id) const;
  // Returns the list's spelling of an exception identifier, or nothing.
  std::optional<std::string> exception(std::string_view id) const;
  // Returns the exception identifiers that start with prefix (any case), in
  // byte order of their lower-case spelling.
  std::vector<std::string> exceptionsStartingWith(std::string_view prefix) const;

private:
  std::map<std::string, std::string> m_licenses;    // lower case -> spelling
  std::map<std::string, std::string> m_exceptions;  // lower case -> spelling
  std::map<std::string, std::string> m_deprecated;  // lower case -> spelling
};

// Reads the three identifier files (bounded, regular files only). The error
// names the file, why it cannot be used and the Debian package that ships it.
[[nodiscard]] platform::Result<SpdxLicenseList> loadSpdxLicenseList(
    const std::string& licensesPath = kSpdxLicenseIdsPath, const std::string& exceptionsPath = kSpdxExceptionIdsPath,
    const std::string& deprecatedPath = kSpdxDeprecatedIdsPath);
