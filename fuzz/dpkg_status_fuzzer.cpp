// Reads the installed packages of a dpkg status file, as found in an image's
// root filesystem.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imgdelta/dpkg_status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PkgMap map;
  addStatusEntries(text, map);
  // Every entry is a name the text holds, never an empty one.
  for (const auto& [name, info] : map) {
    if (name.empty() || text.find(name) == std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
