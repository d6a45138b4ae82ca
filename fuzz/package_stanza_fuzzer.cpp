// Reads a package tool's show output as every program does: pkgledger's
// stanzas, dependency splitting, fetched source stanza, Package-List and built-from stanza (and the
// same bytes as os-release), imgdelta's show record and relation fields, and surfscan's source line.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "imgdelta/rename_pairs.h"
#include "imgdelta/source_lookup.h"
#include "pkgledger/data_split.h"
#include "pkgledger/package_list.h"
#include "pkgledger/sbom_settings.h"
#include "pkgledger/source_record.h"
#include "pkgledger/stanza_choice.h"
#include "platform/deb822.h"
#include "surfscan/api_change_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // All stanzas feed the source and binary lookups; the first stanza alone feeds the field
  // splitting and the dependency record.
  const std::vector<platform::Deb822Stanza> stanzas = platform::parseDeb822(text);
  const platform::Deb822Stanza stanza = platform::firstDeb822Stanza(text);
  for (const platform::Deb822Field& field : stanza.fields()) {
    // After removeDuplicateElement, no name may appear twice: a set of the names must be as large
    // as the list.
    const std::vector<std::string> names = removeDuplicateElement(dataSplit(field.value));
    if (std::set<std::string>(names.begin(), names.end()).size() != names.size()) {
      std::abort();
    }
    (void)firstWord(field.value);
  }

  sourceInfo record;
  // A chosen source stanza must name its Package, and each Package-List entry needs a name and a
  // type.
  if (const platform::Deb822Stanza* source = fetchedSourceStanza(stanzas)) {
    if (source->fieldOr("Package").empty()) {
      std::abort();
    }
    applySourceStanza(*source, record);
    for (const PackageListEntry& entry : parsePackageList(source->fieldOr("Package-List"))) {
      if (entry.name.empty() || entry.type.empty()) {
        std::abort();
      }
      (void)packageListArchitecture(entry, "amd64");
    }
  }
  // Whatever the stanza holds, appendDependencySource must add an entry, and that last entry must
  // not be empty.
  appendDependencySource(stanza, "libfuzz1", record);
  if (record.DependsSource.empty() || record.DependsSource.back().empty()) {
    std::abort();
  }

  // A binary stanza found for libfuzz 1.0-1 must carry a Version.
  if (const auto* binary = binaryStanzaOf(stanzas, "libfuzz", "1.0-1"); binary && binary->fieldOr("Version").empty()) {
    std::abort();
  }
  (void)osReleaseId(text);

  (void)parseShowRecord("fuzz", platform::firstDeb822Stanza(text));
  // Each parsed relation needs a name; the calls whose results are dropped only have to read any
  // bytes without crashing.
  for (const auto& relation : parseRelations(text)) {
    if (relation.name.empty()) {
      std::abort();
    }
    (void)relationHolds(relation, "1.0-1");
  }
  (void)sourceFromShowOutput(text, "fuzz");
  return 0;
}
