#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/progress.h"
#include "platform/result.h"

// Where the binary packages of one image come from: a cache directory kept
// between runs, the image's own pool/ (an installer image), and the package
// tool's "download" operation.
struct DebSources {
  std::string cacheDir;  // made when missing
  std::string tool;      // empty: no downloads
  std::string image;     // the image whose pool/ is searched
  std::string arch;      // the image's architecture; empty when it names none
};

// A package version wanted as a .deb: name and version.
using DebKey = std::pair<std::string, std::string>;

// Returns the file name apt gives a downloaded package: name, version (its
// epoch's colon written "%3a") and architecture joined with "_", then ".deb".
std::string debFileName(const std::string& name, const std::string& version, const std::string& arch);

// Finds a .deb of each wanted package version in the cache, else in the
// image's pool/ (copied into the cache), else through one tool run for all the
// rest (downloaded into a private directory, then moved into the cache). A run
// that fails having fetched nothing is repeated without the packages its error
// lines name, or in halves, so one bad name costs a few runs and not one per
// package. Returns each key's .deb in the cache, or why there is none. Names
// and versions that are not valid Debian syntax reach no tool and no path.
std::map<DebKey, platform::Result<std::string>> fetchDebs(const DebSources& sources, const std::vector<DebKey>& wanted,
                                                          const platform::ProgressLines& progress);
