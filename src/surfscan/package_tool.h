#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// Returns the package tool that fetches and shows packages: the setting
// (SURFSCAN_APT_TOOL's value, null when unset), "apt" when unset or empty.
std::string packageToolFrom(const char* setting);

// Fetches and unpacks the source package name=fetchVersion(version) into
// directory with the package tool's (tool's) "source", after removing a tree of that
// version left there before (the downloaded files are reused). Fails without
// running anything when the name or version is not Debian syntax, and when the
// tool cannot be started or exits non-zero.
[[nodiscard]] platform::Result<void> downloadSource(const std::string& tool, const std::string& directory,
                                                    const std::string& name, const std::string& version);

// Fetches the binary package name=version into directory with the package
// tool's (tool's) "download", the version unchanged (epoch and "+b" suffix kept); the
// name may carry an ":arch" qualifier. Fails without running anything when the
// name or version is not Debian syntax, and when the tool cannot be started or
// exits non-zero.
[[nodiscard]] platform::Result<void> downloadDeb(const std::string& tool, const std::string& directory,
                                                 const std::string& name, const std::string& version);

// A binary package at one version.
struct PackageVersion {
  std::string name;
  std::string version;
};

// Fetches several binary packages into directory with one run of the package
// tool's (tool's) "download" (one start instead of many), each as downloadDeb would;
// fails as a whole, before running anything when a name or version is not
// Debian syntax.
[[nodiscard]] platform::Result<void> downloadDebs(const std::string& tool, const std::string& directory,
                                                  const std::vector<PackageVersion>& packages);

// Writes one standard logger line for a failed fetch: what ran (package and
// version) and the tool's first error line, or why the name was refused.
// Nothing for a fetch that succeeded.
void logFetchFailure(const platform::Result<void>& fetch);

// Returns the path (directory/file) of the package file of name in directory:
// among the files "name_*.deb" ("name_*_arch.deb" for "name:arch"), the one of
// version (its epoch colon written "%3a", as the fetch names it), otherwise the
// only match; empty when none fits.
std::string findPackageFile(const std::string& directory, const std::string& name, const std::string& version);
