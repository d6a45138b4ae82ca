#include "pkgledger/yaml_report.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/json_decoder.h"
#include "platform/utf8.h"

namespace {

// The YAML 1.1 booleans and nulls that start with a letter; everything that
// starts otherwise is quoted anyway.
constexpr std::array<std::string_view, 11> kReservedWords = {"y",    "n",     "yes",  "no",  "on", "off",
                                                             "true", "false", "null", "nan", "inf"};

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool isNoncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

// Replaces the noncharacters (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF) of valid
// UTF-8 by U+FFFD: the emitter does so in every quoted text, so doing it
// everywhere gives one rule for what a reader gets back.
std::string replaceNoncharacters(const std::string& text) {
  std::string replaced;
  replaced.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = std::max<std::size_t>(platform::decodeUtf8(text, at, c), 1);
    if (isNoncharacter(c)) {
      replaced += "\xef\xbf\xbd";
    } else {
      replaced.append(text, at, length);
    }
    at += length;
  }
  return replaced;
}

void emitText(YAML::Emitter& out, const std::string& text) {
  // A reader must get back the same string even from bytes that are not UTF-8.
  const std::string clean = replaceNoncharacters(platform::sanitizeUtf8(text));
  if (yamlNeedsEscapes(clean)) {
    // Double-quoted with every character beyond printable ASCII escaped; the
    // emitter writes DEL raw otherwise.
    out << YAML::EscapeNonAscii << YAML::DoubleQuoted << clean << YAML::EmitNonAscii;
  } else if (yamlNeedsQuotes(clean)) {
    out << YAML::DoubleQuoted << clean;
  } else {
    out << clean;
  }
}

void emitList(YAML::Emitter& out, const std::vector<std::string>& items) {
  if (items.empty()) {
    out << YAML::Flow << YAML::BeginSeq << YAML::EndSeq;
    return;
  }
  out << YAML::BeginSeq;
  for (const std::string& item : items) {
    emitText(out, item);
  }
  out << YAML::EndSeq;
}

}  // namespace

bool yamlNeedsQuotes(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) {
    return true;
  }
  const std::string lower = lowerCase(text);
  if (std::find(kReservedWords.begin(), kReservedWords.end(), lower) != kReservedWords.end()) {
    return true;
  }
  // Control characters and trailing blanks do not survive a plain scalar.
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }) ||
         text.back() == ' ';
}

bool yamlNeedsEscapes(std::string_view text) {
  char32_t c = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = platform::decodeUtf8(text, at, c);
    if (length == 0) {
      return true;  // not UTF-8: no reader takes it raw
    }
    if (c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      return true;
    }
    at += length;
  }
  return false;
}

std::string encodeYaml(const std::vector<sourceInfo>& records) {
  YAML::Emitter out;
  out.SetIndent(4);
  out << YAML::BeginSeq;
  for (const sourceInfo& record : records) {
    out << YAML::BeginMap;
    out << YAML::Key << "Name" << YAML::Value;
    emitText(out, record.SourceName);
    out << YAML::Key << "Version" << YAML::Value;
    emitText(out, record.Version);
    out << YAML::Key << "Binary" << YAML::Value;
    emitList(out, record.Binary);
    out << YAML::Key << "Homepage" << YAML::Value;
    emitText(out, record.Homepage);
    out << YAML::Key << "Maintainer" << YAML::Value;
    emitText(out, record.Maintainer);
    out << YAML::Key << "Build-depends" << YAML::Value;
    emitList(out, record.BuildDepends);
    out << YAML::Key << "Build-Depends-Indep" << YAML::Value;
    emitList(out, record.BuildDependsIndep);
    out << YAML::Key << "Depends" << YAML::Value;
    emitList(out, record.Depends);
    out << YAML::Key << "DependsSource" << YAML::Value;
    emitList(out, record.DependsSource);
    out << YAML::Key << "Licenses" << YAML::Value;
    emitList(out, record.Licenses);
    out << YAML::EndMap;
  }
  out << YAML::EndSeq;
  return std::string(out.c_str()) + "\n";
}
