#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "surfscan/abi_compare.h"

// One version of a package to fetch and where its file goes.
struct VersionToFetch {
  std::string directory;  // sources/old or sources/new
  std::string name;
  std::string version;
};

// How the fetches of both package files went.
struct FetchedVersions {
  platform::Result<void> oldFetched;
  platform::Result<void> newFetched;
};

// Fetches both package files with one run of the package tool into a private
// directory made in staging (each start of the tool reads the whole package
// index), then moves each file into its directory. When that run fails, each
// version is fetched on its own (downloadDeb), so one that can be fetched
// still is and each failure is reported as its own.
[[nodiscard]] FetchedVersions fetchBothVersions(const std::string& tool, const std::string& staging,
                                                const VersionToFetch& oldSide, const VersionToFetch& newSide);

// Fetches the -dbgsym package and the -dev packages of one version into
// directory and unpacks them, and returns abidiff's inputs: the debug
// package's usr/lib/debug and each -dev package's usr/include. Without the
// debug package (fetch or unpack failed), the empty directory instead and no
// headers.
DebugInputs fetchDebugInputs(const std::string& tool, const std::string& directory, const std::string& debugName,
                             const std::vector<std::string>& headerPackages, const std::string& version,
                             const std::string& emptyDirectory);
