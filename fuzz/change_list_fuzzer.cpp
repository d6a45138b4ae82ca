// Reads a change list in both modes: the API mode's source map and the ABI
// mode's list of checks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "surfscan/abi_change_list.h"
#include "surfscan/api_change_list.h"

namespace {

// Stands in for the package tool: some binaries name another source, one
// names an application (which the API mode skips).
std::string lookupSource(const std::string& name) {
  if (name.size() > 3 && name.compare(0, 3, "lib") == 0) {
    return name.substr(3);
  }
  if (name == "app") {
    return "app:QZPkg";
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const SourceMap sources = sourceMapFromText(text, &lookupSource);
  for (const auto& [source, versions] : sources) {
    if (source.find(":QZPkg") != std::string::npos) {
      std::abort();
    }
    (void)versions;
  }
  const std::vector<AbiCheckRequest> checks = abiChangeListChecks(text);
  // Every check comes from a line of its own.
  std::size_t lines = 1;
  for (char c : text) {
    lines += c == '\n' ? 1 : 0;
  }
  if (checks.size() > lines) {
    std::abort();
  }
  return 0;
}
