#include "imgdelta/source_lookup.h"

#include "imgdelta/package_tool.h"
#include "imgdelta/text_words.h"
#include "platform/debian_syntax.h"

namespace {

std::string secondWord(const std::string& line) {
  auto words = splitAtBlanks(line);
  return words.size() >= 2 ? words[1] : "";
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// An empty architecture (an image without /.disk/info) still gives "name:", as
// the tool expects; anything else must be a valid qualifier.
bool isLookupSafe(const std::string& name, const std::string& arch) {
  if (!platform::isDebianPackageName(name)) return false;
  return arch.empty() || platform::isDebianPackageName(name + ":" + arch, true);
}

}  // namespace

SourceAndSize parseShowRecord(const std::string& name, const std::string& output) {
  SourceAndSize result{name, ""};
  int matched = 0;
  for (const auto& line : splitLines(output)) {
    if (line.empty()) break;
    if (startsWith(line, "Source: ")) {
      result.source = secondWord(line);
      ++matched;
    } else if (startsWith(line, "Installed-Size: ")) {
      result.size = secondWord(line);
      ++matched;
    }
    if (matched == 3) break;
  }
  return result;
}

SourceAndSize lookupSource(const std::string& tool, const std::string& name, const std::string& arch) {
  if (tool.empty()) return {};
  if (!isLookupSafe(name, arch)) return {name, ""};
  return parseShowRecord(name, showPackage(tool, name, arch));
}
