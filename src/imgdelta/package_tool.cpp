#include "imgdelta/package_tool.h"

#include <map>

#include "platform/process_runner.h"

namespace {
// The old and new image of a diff share most packages; their lookups are the same.
std::map<std::vector<std::string>, std::string> g_showOutputs;
}  // namespace

const std::string& showPackage(const std::string& tool, const std::string& name, const std::string& arch) {
  std::vector<std::string> argv = {tool, "show", name + ":" + arch, name};
  auto found = g_showOutputs.find(argv);
  if (found != g_showOutputs.end()) return found->second;
  platform::ProcessRequest request;
  request.argv = argv;
  request.output = platform::OutputMode::StdoutOnly;
  auto output = platform::runProcess(request).output;
  return g_showOutputs.emplace(std::move(argv), std::move(output)).first->second;
}
