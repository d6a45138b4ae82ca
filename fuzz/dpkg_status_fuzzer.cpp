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
  // Only a record with a Package line adds an entry.
  if (!map.empty() && text.find("Package: ") == std::string::npos) {
    std::abort();
  }
  return 0;
}
