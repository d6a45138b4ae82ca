#include "surfscan/ctags_tag.h"

#include "platform/json_decoder.h"
#include "platform/text.h"
#include "surfscan/api_document.h"

CTagsStruct decodeCTag(const std::string& line) {
  CTagsStruct tag;
  const std::optional<nlohmann::json> parsed = platform::parseJsonLine(line);
  if (!parsed || !parsed->is_object()) {
    return tag;
  }
  const auto read = [&](std::string_view name, std::string& target) {
    if (std::optional<std::string> value = platform::memberString(*parsed, name)) {
      target = std::move(*value);
    }
  };
  read("name", tag.Name);
  read("path", tag.Path);
  read("pattern", tag.Pattern);
  read("access", tag.Access);
  read("kind", tag.Kind);
  read("scope", tag.Scope);
  read("scopeKind", tag.ScopeKind);
  read("signature", tag.Signature);
  read("typeref", tag.Typeref);
  return tag;
}

platform::Result<std::vector<CTagsStruct>> readCTagsJson(const std::string& tagFile) {
  const platform::Result<std::string> content = readForLines(tagFile);
  if (!content) {
    return platform::fail(content.error().message);
  }
  const std::vector<std::string> lines = platform::splitLines(*content, platform::LastPiece::DropUnterminated);
  // The generator writes its pseudo-tag lines into every tag file; a file
  // without a single line is not its work.
  if (lines.empty()) {
    return platform::fail(tagFile + ": no tag lines");
  }
  std::vector<CTagsStruct> tags;
  for (const std::string& line : lines) {
    tags.push_back(decodeCTag(line));
  }
  return tags;
}
