#include "pkgledger/yaml_report.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/json_decoder.h"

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

void emitText(YAML::Emitter& out, const std::string& text) {
  // A reader must get back the same string even from bytes that are not UTF-8.
  const std::string clean = platform::sanitizeUtf8(text);
  if (yamlNeedsQuotes(clean)) {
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
