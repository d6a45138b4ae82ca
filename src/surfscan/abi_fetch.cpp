/*
 * Fetches package files with the package tool and places them where the checks read them.
 * fetchBothVersions first asks for both versions in one run into a temporary directory under
 * staging and moves each file into its side's directory; when both sides name the same package and
 * version it fetches once and copies. When that fails it falls back to one downloadDeb per side.
 * fetchDebugInputs fetches and unpacks a -dbgsym package and its -dev packages into the
 * directories abidiff reads, falling back to an empty directory.
 */
#include "surfscan/abi_fetch.h"

#include <cstdio>
#include <filesystem>

#include "platform/file_util.h"
#include "platform/temporary_directory.h"
#include "surfscan/abi_unpack.h"
#include "surfscan/package_tool.h"

namespace {

// Moves the fetched file of one version from staging into its directory.
bool moveIntoPlace(const std::string& staging, const VersionToFetch& side) {
  // The found path lies inside staging, so dropping staging and its slash leaves the file name:
  // staging "/s/.fetch-ab12" and "/s/.fetch-ab12/foo_1.0_amd64.deb" give "foo_1.0_amd64.deb". When
  // rename fails (for instance across filesystems) the combined fetch counts as failed and the
  // separate fetches run.
  const std::string fetched = findPackageFile(staging, side.name, side.version);
  if (fetched.empty()) {
    return false;
  }
  const std::string target = side.directory + "/" + fetched.substr(staging.size() + 1);
  return std::rename(fetched.c_str(), target.c_str()) == 0;
}

// Copies the file of side, already in place for other, into side's directory.
bool copyIntoPlace(const VersionToFetch& other, const VersionToFetch& side) {
  const std::string placed = findPackageFile(other.directory, other.name, other.version);
  if (placed.empty()) {
    return false;
  }
  std::error_code error;
  // Overwriting lets a file already left in side's directory be replaced instead of failing the
  // copy.
  std::filesystem::copy_file(placed, side.directory + "/" + placed.substr(other.directory.size() + 1),
                             std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

bool fetchTogether(const std::string& tool, const std::string& staging, const VersionToFetch& oldSide,
                   const VersionToFetch& newSide) {
  platform::Result<platform::TemporaryDirectory> directory =
      platform::TemporaryDirectory::create(staging + "/.fetch-XXXXXX");
  if (!directory) {
    return false;
  }
  // Asking for one package and version twice would gain nothing: it is fetched once and copied to
  // the other side.
  const bool same = oldSide.name == newSide.name && oldSide.version == newSide.version;
  std::vector<PackageVersion> packages{{oldSide.name, oldSide.version}};
  if (!same) {
    packages.push_back({newSide.name, newSide.version});
  }
  if (!downloadDebs(tool, directory->path(), packages)) {
    return false;
  }
  // The new side is placed only once the old one has been.
  return moveIntoPlace(directory->path(), oldSide) &&
         (same ? copyIntoPlace(oldSide, newSide) : moveIntoPlace(directory->path(), newSide));
}

}  // namespace

FetchedVersions fetchBothVersions(const std::string& tool, const std::string& staging, const VersionToFetch& oldSide,
                                  const VersionToFetch& newSide) {
  // The combined run placed both files, so both results are returned empty.
  if (fetchTogether(tool, staging, oldSide, newSide)) {
    return {{}, {}};
  }
  // Both run even when the first fails.
  platform::Result<void> oldFetched = downloadDeb(tool, oldSide.directory, oldSide.name, oldSide.version);
  platform::Result<void> newFetched = downloadDeb(tool, newSide.directory, newSide.name, newSide.version);
  return {std::move(oldFetched), std::move(newFetched)};
}

DebugInputs fetchDebugInputs(const std::string& tool, const std::string& directory, const std::string& debugName,
                             const std::vector<std::string>& headerPackages, const std::string& version,
                             const std::string& emptyDirectory) {
  DebugInputs none{emptyDirectory, {}, false};
  std::vector<PackageVersion> packages{{debugName, version}};
  for (const std::string& name : headerPackages) {
    packages.push_back({name, version});
  }
  // Headers only narrow the comparison: without them the debug package still serves.
  if (!downloadDebs(tool, directory, packages) &&
      (packages.size() == 1 || !downloadDebs(tool, directory, {packages.front()}))) {
    return none;
  }
  const std::string debugTree = decompressDeb(directory, debugName, version);
  // The debug tree counts only when usr/lib/debug in it is a real directory.
  if (debugTree.empty() || !platform::isRealDirectory(debugTree + "/usr/lib/debug")) {
    return none;
  }
  DebugInputs inputs{debugTree + "/usr/lib/debug", {}, true};
  // A -dev package that did not arrive or holds no usr/include adds no header directory; the
  // others still count.
  for (const std::string& name : headerPackages) {
    const std::string tree = decompressDeb(directory, name, version);
    if (!tree.empty() && platform::isRealDirectory(tree + "/usr/include")) {
      inputs.headerDirectories.push_back(tree + "/usr/include");
    }
  }
  return inputs;
}
