#pragma once

#include <string>

#include "imgdelta/iso_file.h"
#include "imgdelta/pkg_info.h"
#include "imgdelta/settings.h"
#include "platform/progress.h"

// Adds the applications of an application list's first "appId" table to the map,
// keyed by ID followed by ":QZPkg", with the version from the third or second word.
void addAppEntries(const std::string& text, PkgMap& map);

// Adds the entries of a package list (name and version word pairs; a ":arch"
// qualifier is dropped from the name) to the map, with source and size looked
// up through the package tool for the given architecture (none when tool is empty),
// all names in one tool run; progress gets a line per run.
void addPackageListEntries(const std::string& text, const std::string& arch, const std::string& tool, PkgMap& map,
                           const platform::ProgressLines& progress = platform::ProgressLines());

// Returns the image at path as isoPkgMap needs it: the architecture only qualifies
// package tool lookups, so it is read only when the settings make them; an error
// when it is read and isoinfo cannot read the image.
[[nodiscard]] platform::Result<IsoImage> imageForPkgMap(const std::string& path, const Settings& settings);

// Builds the package map of one image: its applications, then either its package
// list (with the package tool's source names and sizes) or, with asRoot, the
// installed packages of its dpkg database. Missing lists and the as-root path's
// failures leave entries out; an error only when isoinfo cannot read the image.
[[nodiscard]] platform::Result<PkgMap> isoPkgMap(const IsoImage& image, const Settings& settings);
