#include "imgdelta/iso_pkg_map.h"

#include "imgdelta/app_list.h"
#include "imgdelta/iso_file.h"
#include "imgdelta/package_list.h"
#include "imgdelta/root_filesystem.h"
#include "imgdelta/settings.h"

PkgMap isoPkgMap(const std::string& image) {
  PkgMap map;
  addAppEntries(readIsoFile(image, {"/live/filesystem.qzmanifest", "/live/filesystem.qzpackages"}), map);
  if (settings().asRoot) {
    addRootFilesystemEntries(image, settings().sudoPassword, map);
  } else {
    auto text = readIsoFile(image, {"/live/filesystem.manifest", "/live/filesystem.packages"});
    // The architecture only qualifies package tool lookups.
    auto arch = settings().aptTool.empty() ? std::string() : getIsoArch(image);
    addPackageListEntries(text, arch, map);
  }
  return map;
}
