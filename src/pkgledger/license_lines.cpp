#include "pkgledger/license_lines.h"

namespace {
constexpr std::string_view kLicensePrefix = "License: ";
constexpr std::string_view kCommonLicenses = "/usr/share/common-licenses/";
constexpr std::string_view kTrimSet = "\"'.[],";
}  // namespace

std::string_view trimLicenseName(std::string_view name) {
  const std::size_t first = name.find_first_not_of(kTrimSet);
  if (first == std::string_view::npos) {
    return {};
  }
  return name.substr(first, name.find_last_not_of(kTrimSet) - first + 1);
}

void appendLicenseNames(std::string_view line, std::vector<std::string>& names) {
  if (line.starts_with(kLicensePrefix)) {
    names.emplace_back(trimLicenseName(line.substr(kLicensePrefix.size())));
  }
  if (line.find(kCommonLicenses) == std::string_view::npos) {
    return;
  }
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    const std::string_view piece = line.substr(start, end - start);
    if (piece.find(kCommonLicenses) != std::string_view::npos) {
      names.emplace_back(trimLicenseName(piece.substr(piece.rfind('/') + 1)));
    }
    start = end + 1;
  }
}

std::vector<std::string> licenseNamesOf(std::string_view content) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) {
      end = content.size();
    }
    appendLicenseNames(content.substr(start, end - start), names);
    start = end + 1;
  }
  return names;
}
