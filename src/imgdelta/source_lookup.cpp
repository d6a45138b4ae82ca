#include "imgdelta/source_lookup.h"

#include <map>
#include <vector>

#include "imgdelta/dpkg_status.h"
#include "imgdelta/settings.h"
#include "platform/debian_syntax.h"
#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

// The old and new image of a diff share most packages; their lookups are the same.
std::map<std::vector<std::string>, std::string> g_showOutputs;

// Runs the tool's show operation and returns its standard output; standard
// error and the status are ignored.
const std::string& showPackage(const std::string& tool, const std::string& name, const std::string& arch) {
  std::vector<std::string> argv = {tool, "show", name + ":" + arch, name};
  auto found = g_showOutputs.find(argv);
  if (found != g_showOutputs.end()) {
    return found->second;
  }
  auto request = childRequest(argv);
  request.output = platform::OutputMode::StdoutOnly;
  auto output = platform::runProcess(request).output;
  return g_showOutputs.emplace(std::move(argv), std::move(output)).first->second;
}

// An empty architecture (an image without /.disk/info) still gives "name:", as
// the tool expects; anything else must be a valid qualifier.
bool isLookupSafe(const std::string& name, const std::string& arch) {
  if (!platform::isDebianPackageName(name)) {
    return false;
  }
  return arch.empty() || platform::isDebianPackageName(name + ":" + arch, true);
}

}  // namespace

SourceAndSize parseShowRecord(const std::string& name, const std::string& output) {
  SourceAndSize result{name, ""};
  int matched = 0;
  auto lines = platform::splitLines(output, platform::LastPiece::Keep);
  result.relations = relationFields(lines, 0);
  for (const auto& line : lines) {
    if (line.empty()) {
      break;
    }
    if (line.starts_with("Source: ")) {
      result.source = fieldWord(line);
      ++matched;
    } else if (line.starts_with("Installed-Size: ")) {
      result.size = fieldWord(line);
      ++matched;
    }
    if (matched == 3) {
      break;
    }
  }
  return result;
}

SourceAndSize lookupSource(const std::string& tool, const std::string& name, const std::string& arch) {
  if (tool.empty()) {
    return {};
  }
  if (!isLookupSafe(name, arch)) {
    return {name, ""};
  }
  return parseShowRecord(name, showPackage(tool, name, arch));
}
