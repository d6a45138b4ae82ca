// Builds the API document line of one file from tag lines, as the generator
// does with the tag generator's output. The first byte picks the language.
// Every line's tag must also be the one a full JSON decoding gives.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/json_decoder.h"
#include "platform/text.h"
#include "surfscan/api_document.h"
#include "surfscan/api_records.h"
#include "surfscan/ctags_tag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const auto language = static_cast<PolicyType>(data[0] % 3);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<CTagsStruct> tags;
  for (const std::string& line : platform::splitLines(text, platform::LastPiece::DropUnterminated)) {
    tags.push_back(decodeCTag(line));
    const CTagsStruct& tag = tags.back();
    const std::optional<nlohmann::json> parsed = platform::parseJsonLine(line);
    const auto full = [&](std::string_view name) {
      return parsed && parsed->is_object() ? platform::memberString(*parsed, name).value_or("") : std::string();
    };
    if (tag.Name != full("name") || tag.Path != full("path") || tag.Pattern != full("pattern") ||
        tag.Access != full("access") || tag.Kind != full("kind") || tag.Scope != full("scope") ||
        tag.ScopeKind != full("scopeKind") || tag.Signature != full("signature") || tag.Typeref != full("typeref")) {
      std::abort();
    }
  }
  const std::string line = buildHeaderJson("include/fuzz.h", tags, language);
  if (line.empty()) {
    return 0;
  }

  // The line written must be one the comparison can read back whole.
  const auto [functions, records] = analyzeCtagsStruct(tags, language);
  const HeaderApi file = decodeHeaderApi(line);
  if (file.FilePath != "include/fuzz.h" || file.Functions.size() != functions.size() ||
      file.Records.size() != records.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < functions.size(); ++i) {
    if (file.Functions[i].Uniquefunname != platform::sanitizeUtf8(functions[i].Uniquefunname)) {
      std::abort();
    }
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (file.Records[i].Fields.size() != records[i].Fields.size()) {
      std::abort();
    }
  }
  return 0;
}
