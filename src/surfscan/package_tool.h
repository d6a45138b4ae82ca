#pragma once

#include <string>

#include "platform/result.h"

// Returns the package tool that fetches and shows packages ("apt" by default).
const std::string& packageTool();

// Sets the package tool once at start-up; an empty name means "apt".
void setPackageTool(const std::string& name);

// Fetches and unpacks the source package name=fetchVersion(version) into
// directory with the package tool's "source", after removing a tree of that
// version left there before (the downloaded files are reused). Fails without
// running anything when the name or version is not Debian syntax, and when the
// tool cannot be started or exits non-zero (marked diskFull when that came
// from a full disk).
platform::Result<void> downloadSource(const std::string& directory, const std::string& name,
                                      const std::string& version);

// Fetches the binary package name=version into directory with the package
// tool's "download", the version unchanged (epoch and "+b" suffix kept); the
// name may carry an ":arch" qualifier. Fails without running anything when the
// name or version is not Debian syntax, and when the tool cannot be started or
// exits non-zero (marked diskFull when that came from a full disk).
platform::Result<void> downloadDeb(const std::string& directory, const std::string& name, const std::string& version);

// Writes one standard logger line for a failed fetch: what ran (package and
// version) and the tool's first error line, or why the name was refused.
// Nothing for a fetch that succeeded.
void logFetchFailure(const platform::Result<void>& fetch);

// Tells whether a fetch failed for want of disk space.
bool failedOnFullDisk(const platform::Result<void>& fetch);

// Returns the path (directory/file) of the package file of name in directory:
// among the files "name_*.deb" ("name_*_arch.deb" for "name:arch"), the one of
// version (its epoch colon written "%3a", as the fetch names it), otherwise the
// only match; empty when none fits.
std::string findPackageFile(const std::string& directory, const std::string& name, const std::string& version);
