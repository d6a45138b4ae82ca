#include "pkgledger/source_record.h"

#include <optional>

#include "pkgledger/apt_show.h"
#include "pkgledger/data_split.h"
#include "pkgledger/licenses.h"
#include "pkgledger/package_list.h"
#include "pkgledger/stanza_choice.h"
#include "platform/logger.h"
#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

// The tool's first error line tells more than its exit status; a refused name
// has only the reason.
std::string reasonOf(const platform::Error& error) {
  return error.detail.empty() ? error.message : error.message + ": " + error.detail;
}

void logError(const std::string& subject, const std::string& text) {
  platform::logLine("[ERROR] getSourceInfo [" + subject + "] " + text);
}

std::string binarySubject(const sourceInfo& record, const std::string& binary) {
  return "pkgname=" + record.SourceName + ", binary=" + binary;
}

// Reads one binary's stanza of the record's source version: its Depends and
// what the SBOM forms say of it. Returns why apt-cache cannot show the binary
// at all; a binary shown only at other versions is logged and done with.
std::optional<platform::Error> addShownBinary(const std::string& binary, sourceInfo& record) {
  const auto output = aptShowOutput(binary, false);
  if (!output) {
    return output.error();
  }
  const std::vector<platform::Deb822Stanza> stanzas = platform::parseDeb822(*output);
  if (stanzas.empty() || stanzas.front().fieldOr("Package").empty()) {
    // A name known only as another architecture's or as a virtual package: status 0, no stanza.
    return platform::Error{"no stanza in the answer", platform::firstErrorLine(*output)};
  }
  const platform::Deb822Stanza* stanza = binaryStanzaOf(stanzas, record.SourceName, record.Version);
  if (stanza == nullptr) {
    // Another version's Depends would not be this source's.
    logError(binarySubject(record, binary), "no stanza built from " + record.SourceName + " " + record.Version +
                                                " (apt-cache shows " +
                                                std::string(stanzas.front().firstLine("Version")) + ")");
    return std::nullopt;
  }
  if (const auto depends = stanza->field("Depends")) {
    for (std::string& name : dataSplit(*depends)) {
      record.Depends.push_back(std::move(name));
    }
  }
  record.BinaryPackages.push_back(
      {binary, std::string(stanza->firstLine("Version")), std::string(stanza->firstLine("Architecture")), "deb"});
  return std::nullopt;
}

}  // namespace

void applySourceStanza(const platform::Deb822Stanza& stanza, sourceInfo& record) {
  record.SourceName = stanza.firstLine("Package");
  record.Version = stanza.firstLine("Version");
  record.Homepage = stanza.firstLine("Homepage");
  record.Maintainer = stanza.firstLine("Maintainer");
  if (const auto binary = stanza.field("Binary")) {
    record.Binary = dataSplit(*binary);
  }
  if (const auto buildDepends = stanza.field("Build-Depends")) {
    record.BuildDepends = dataSplit(*buildDepends);
  }
  if (const auto buildDependsIndep = stanza.field("Build-Depends-Indep")) {
    record.BuildDependsIndep = dataSplit(*buildDependsIndep);
  }
}

void appendDependencySource(const platform::Deb822Stanza& stanza, const std::string& dependency, sourceInfo& record) {
  // "Source: glibc (2.31-13)": the name before the version.
  const std::string_view source = platform::firstWordOf(stanza.firstLine("Source"));
  const std::string name = source.empty() ? dependency : std::string(source);
  record.DependsSource.push_back(name);
  record.DependsSourceVersions.try_emplace(name, builtFrom(stanza).version);
}

sourceInfo getSourceInfo(const std::string& line) {
  sourceInfo record;
  const std::string name(firstWord(line));
  const auto output = aptShowOutput(line, true);
  if (!output) {
    logAptShowFailure(name, output.error());
    logError("pkgname=" + name, reasonOf(output.error()));
    record.Failures.source = true;
    return record;
  }
  const std::vector<platform::Deb822Stanza> stanzas = platform::parseDeb822(*output);
  // The answer has a Package field, so there is a stanza to take.
  const platform::Deb822Stanza& source = *fetchedSourceStanza(stanzas);
  applySourceStanza(source, record);

  const std::vector<PackageListEntry> packageList = parsePackageList(source.fieldOr("Package-List"));
  std::vector<std::string> kept;
  for (const std::string& binary : record.Binary) {
    const auto notShown = addShownBinary(binary, record);
    if (!notShown) {
      continue;
    }
    const PackageListEntry* entry = findPackageListEntry(packageList, binary);
    const std::string native = aptArchitecture();
    if (entry != nullptr && !shownOn(*entry, native)) {
      // An installer package or another architecture's: apt-cache shows neither.
      const std::string architecture = packageListArchitecture(*entry, native);
      record.BinaryPackages.push_back({binary, record.Version, architecture, entry->type});
      kept.push_back(binary + " (" + (entry->type == "deb" ? architecture : entry->type) + ")");
      continue;
    }
    logAptShowFailure(binary, *notShown);
    logError(binarySubject(record, binary), reasonOf(*notShown));
  }
  if (!kept.empty()) {
    platform::logLine("[DEBUG] getSourceInfo [pkgname=" + record.SourceName +
                      "] not shown by apt-cache, kept from Package-List: " + platform::join(kept, ", "));
  }
  record.Depends = removeDuplicateElement(record.Depends);

  for (const std::string& dependency : record.Depends) {
    const auto shown = aptShowOutput(dependency, false);
    if (!shown) {
      logAptShowFailure(dependency, shown.error());
      logError("pkgname=" + record.SourceName + ", dependency=" + dependency, reasonOf(shown.error()));
      continue;
    }
    const platform::Deb822Stanza stanza = platform::firstDeb822Stanza(*shown);
    // "debconf | debconf-2.0": an alternative that only a virtual package answers.
    if (!stanza.fieldOr("Package").empty()) {
      appendDependencySource(stanza, dependency, record);
    }
  }
  record.DependsSource = removeDuplicateElement(record.DependsSource);

  auto licenses = getLicenses(record.SourceName, record.Version);
  if (licenses) {
    record.Licenses = removeDuplicateElement(*licenses);
  }
  record.Failures.licences = !licenses.has_value();
  return record;
}
