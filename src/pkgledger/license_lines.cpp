#include "pkgledger/license_lines.h"

#include "platform/deb822.h"
#include "platform/text.h"

namespace {
constexpr std::string_view kLicensePrefix = "License: ";
constexpr std::string_view kCommonLicenses = "/usr/share/common-licenses/";
constexpr std::string_view kTrimSet = "\"'.[],";
}  // namespace

// Copyright files wrap names in quotes, brackets and commas; blanks are not trimmed.
std::string_view trimLicenseName(std::string_view name) { return platform::trimCharacters(name, kTrimSet); }

// Prose around a file name leaves quotes, brackets and punctuation glued to it
// ("GPL-2’", "LGPL';", "GPL-3)"); a file name under common-licenses holds
// none of them.
std::string_view commonLicenseName(std::string_view text) {
  const auto belongs = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '+' || c == '_';
  };
  std::size_t end = 0;
  while (end < text.size() && belongs(text[end])) {
    ++end;
  }
  return text.substr(0, end);
}

void appendLicenseNames(std::string_view line, std::vector<std::string>& names) {
  if (line.starts_with(kLicensePrefix)) {
    names.emplace_back(trimLicenseName(line.substr(kLicensePrefix.size())));
  }
  if (line.find(kCommonLicenses) == std::string_view::npos) {
    return;
  }
  // Splits only at spaces. For example, the piece "/usr/share/common-licenses/GPL-2." gives
  // "GPL-2." after the last slash; commonLicenseName keeps it whole, since a dot is allowed, and
  // trimLicenseName then cuts it to "GPL-2".
  for (const std::string& piece : platform::splitAt(line, ' ')) {
    if (piece.find(kCommonLicenses) != std::string::npos) {
      names.emplace_back(
          trimLicenseName(commonLicenseName(static_cast<std::string_view>(piece).substr(piece.rfind('/') + 1))));
    }
  }
}

std::vector<std::string> licenseNamesOf(std::string_view content) {
  std::vector<std::string> names;
  for (const std::string& line : platform::splitLines(content, platform::LastPiece::Keep)) {
    appendLicenseNames(line, names);
  }
  return names;
}

bool isMachineReadable(std::string_view content) {
  for (const std::string& line : platform::splitLines(content, platform::LastPiece::Keep)) {
    if (platform::trimCharacters(line, " \t\r").empty() || line.starts_with('#')) {
      continue;
    }
    // A line without a colon fails the find check, so only a "Format:" or "Format-Specification:"
    // line, in any case, qualifies. Any other first line means the file is read as free text.
    const std::string field = platform::lowerAscii(line.substr(0, line.find(':')));
    return line.find(':') != std::string::npos && (field == "format" || field == "format-specification");
  }
  return false;
}

std::vector<std::string> copyrightFileLicenseNames(std::string_view content) {
  if (!isMachineReadable(content)) {
    return licenseNamesOf(content);
  }
  std::vector<std::string> names;
  // The first paragraph is the header and counts even without a Files field. Later paragraphs
  // count only with Files, which skips stand-alone License paragraphs.
  bool header = true;
  for (const platform::Deb822Stanza& paragraph : platform::parseDeb822(content)) {
    const bool licenses = header || paragraph.field("Files").has_value();
    header = false;
    if (!licenses) {
      continue;
    }
    // Only the first line of License is the short name; the rest is licence text. Blank names are
    // dropped here, unlike in the line scan.
    if (const std::string_view name = trimLicenseName(platform::trimCharacters(paragraph.firstLine("License"), " \t"));
        !name.empty()) {
      names.emplace_back(name);
    }
  }
  return names;
}
