#include "imgdelta/console_modes.h"

#include <iostream>

#include "imgdelta/iso_pkg_map.h"
#include "imgdelta/path_status.h"
#include "imgdelta/pkg_diff.h"

namespace {

bool reportMissing(const std::string& image) {
  if (pathExists(image)) return false;
  std::cout << image << " not exists.\n" << std::flush;
  return true;
}

}  // namespace

int showIsoPkgList(const std::string& image) {
  if (reportMissing(image)) return 1;
  std::string out;
  for (const auto& [name, info] : isoPkgMap(image)) {
    out += name + "\t" + info.version + "\t" + info.source + "\t" + info.install_size + "\n";
  }
  std::cout << out << std::flush;
  return 0;
}

int showIsoPkgDiff(const std::string& oldImage, const std::string& newImage) {
  if (reportMissing(oldImage) || reportMissing(newImage)) return 1;
  auto oldMap = isoPkgMap(oldImage);
  auto newMap = isoPkgMap(newImage);
  auto changes = isoPkgDiff(oldMap, newMap);
  std::string out;
  for (const auto& kind : changeKinds()) {
    for (const auto& [name, entry] : changes[kind]) {
      out += kind + " " + name + " " + entry[0] + " " + entry[1] + " " + entry[2] + "\n";
    }
  }
  std::cout << out << std::flush;
  return 0;
}
