#include "pkgledger/spdx_license_list.h"

#include <nlohmann/json.hpp>

#include "platform/contained_file.h"
#include "platform/text.h"

namespace {

// The lists hold about 500 and 50 short identifiers; a file far larger is not one.
constexpr std::size_t kListLimit = 4 * 1024 * 1024;

// emplace keeps the first spelling when two identifiers differ only in case.
std::map<std::string, std::string> byLowerCase(const std::vector<std::string>& ids) {
  std::map<std::string, std::string> map;
  for (const std::string& id : ids) {
    map.emplace(platform::lowerAscii(id), id);
  }
  return map;
}

std::optional<std::string> lookUp(const std::map<std::string, std::string>& map, std::string_view id) {
  const auto found = map.find(platform::lowerAscii(id));
  if (found == map.end()) {
    return std::nullopt;
  }
  return found->second;
}

// With exceptions turned off, a parse failure gives a discarded value that fails is_array. An
// empty array fails, and a single non-string item fails the whole file. Every error ends with the
// Debian package that ships the file.
[[nodiscard]] platform::Result<std::vector<std::string>> readIdentifiers(const std::string& path, const char* package) {
  const std::string remedy = " (the file comes with the Debian package " + std::string(package) + ")";
  const auto content = platform::readRegularFile(path, kListLimit);
  if (!content) {
    return platform::fail(content.error().message + remedy);
  }
  const nlohmann::json list = nlohmann::json::parse(*content, nullptr, false);
  if (!list.is_array() || list.empty()) {
    return platform::fail(path + ": not a JSON array of identifiers" + remedy);
  }
  std::vector<std::string> ids;
  for (const nlohmann::json& item : list) {
    if (!item.is_string()) {
      return platform::fail(path + ": not a JSON array of identifiers" + remedy);
    }
    ids.push_back(item.get<std::string>());
  }
  return ids;
}

}  // namespace

SpdxLicenseList::SpdxLicenseList(const std::vector<std::string>& licenses, const std::vector<std::string>& exceptions,
                                 const std::vector<std::string>& deprecated)
    : m_licenses(byLowerCase(licenses)), m_exceptions(byLowerCase(exceptions)), m_deprecated(byLowerCase(deprecated)) {}

std::optional<std::string> SpdxLicenseList::license(std::string_view id) const { return lookUp(m_licenses, id); }

std::optional<std::string> SpdxLicenseList::deprecatedLicense(std::string_view id) const {
  return lookUp(m_deprecated, id);
}

std::optional<std::string> SpdxLicenseList::exception(std::string_view id) const { return lookUp(m_exceptions, id); }

// Keys sharing a prefix sit together in map order, so the walk starts at lower_bound and stops at
// the first key without the prefix. An empty prefix returns every exception.
std::vector<std::string> SpdxLicenseList::exceptionsStartingWith(std::string_view prefix) const {
  const std::string lower = platform::lowerAscii(prefix);
  std::vector<std::string> found;
  for (auto it = m_exceptions.lower_bound(lower); it != m_exceptions.end() && it->first.starts_with(lower); ++it) {
    found.push_back(it->second);
  }
  return found;
}

platform::Result<SpdxLicenseList> loadSpdxLicenseList(const std::string& licensesPath,
                                                      const std::string& exceptionsPath,
                                                      const std::string& deprecatedPath) {
  auto licenses = readIdentifiers(licensesPath, "node-spdx-license-ids");
  if (!licenses) {
    return tl::unexpected(licenses.error());
  }
  auto exceptions = readIdentifiers(exceptionsPath, "node-spdx-exceptions");
  if (!exceptions) {
    return tl::unexpected(exceptions.error());
  }
  // The deprecated list comes from the same Debian package as the current licences.
  auto deprecated = readIdentifiers(deprecatedPath, "node-spdx-license-ids");
  if (!deprecated) {
    return tl::unexpected(deprecated.error());
  }
  return SpdxLicenseList(*licenses, *exceptions, *deprecated);
}
