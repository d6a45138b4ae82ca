// Reads a package tool's show output as every program does: pkgledger's
// stanza, field lines, dependency splitting and built-from stanza (and the
// same bytes as os-release), imgdelta's show record and relation fields, and surfscan's source line.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "imgdelta/rename_pairs.h"
#include "imgdelta/source_lookup.h"
#include "pkgledger/data_split.h"
#include "pkgledger/field_lines.h"
#include "pkgledger/sbom_settings.h"
#include "pkgledger/source_record.h"
#include "surfscan/api_change_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::string_view stanza = firstStanza(text);
  if (text.compare(0, stanza.size(), stanza) != 0 || stanza.find("\n\n") != std::string_view::npos) {
    std::abort();
  }

  forEachFieldLine(stanza, [](std::string_view key, std::string_view value) {
    if (key.find(": ") != std::string_view::npos) {
      std::abort();
    }
    const std::vector<std::string> names = removeDuplicateElement(dataSplit(value));
    if (std::set<std::string>(names.begin(), names.end()).size() != names.size()) {
      std::abort();
    }
    (void)firstWord(value);
  });

  sourceInfo record;
  applySourceStanza(stanza, record);
  std::vector<std::string> sources;
  appendDependencySources(stanza, "libfuzz1", sources);
  if (sources.empty()) {
    std::abort();
  }

  if (const auto binary = binaryBuiltFrom(text, "libfuzz1", "1.0-1"); binary && binary->Version.empty()) {
    std::abort();
  }
  (void)osReleaseId(text);

  (void)parseShowRecord("fuzz", text);
  for (const auto& relation : parseRelations(text)) {
    if (relation.name.empty()) {
      std::abort();
    }
    (void)relationHolds(relation, "1.0-1");
  }
  (void)sourceFromShowOutput(text, "fuzz");
  return 0;
}
