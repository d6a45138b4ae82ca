// Reads the text files of an installation image: the package manifest, the
// application list and the disk information (the text an image's architecture comes from).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imgdelta/iso_file.h"
#include "imgdelta/iso_pkg_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // No package tool is named, so no lookup runs a process.
  const std::string arch = archFromDiskInfo(text);
  PkgMap packages;
  addPackageListEntries(text, arch, "", packages);
  for (const auto& [name, info] : packages) {
    if (name.find(':') != std::string::npos || info.version.empty()) {
      std::abort();
    }
  }

  PkgMap apps;
  addAppEntries(text, apps);
  for (const auto& [key, info] : apps) {
    if (!key.ends_with(":QZPkg") || info.version.empty()) {
      std::abort();
    }
  }
  return 0;
}
