#pragma once

#include <string>

#include "platform/result.h"

// Returns the unpacked tree path of a package version in directory: the name,
// "_" and the version without epoch and without a final "+b" and one digit
// (sources/old with libfoo1 and 1:1.4-3+b1 gives sources/old/libfoo1_1.4-3).
std::string unpackedTreePath(const std::string& directory, const std::string& name, const std::string& version);

// Runs /usr/bin/dpkg-deb -X on a package file into a target directory; an error
// when it cannot be started or exits non-zero, marked diskFull when that came
// from a full disk.
[[nodiscard]] platform::Result<void> cmdDpkgExtract(const std::string& packageFile, const std::string& targetDirectory);

// Extracts the fetched package file of name and version found in directory
// into its unpacked tree and returns the tree's path; an error when no
// package file fits or the extraction fails (as cmdDpkgExtract's).
[[nodiscard]] platform::Result<std::string> decompressDeb(const std::string& directory, const std::string& name,
                                                          const std::string& version);
