#pragma once

#include <string>

#include "platform/result.h"

// Fetches the binary package name=version into directory with the package
// tool's "download", the version unchanged (epoch and "+b" suffix kept). Fails
// without running anything when the name or version is not Debian syntax, and
// when the tool cannot be started or exits non-zero.
platform::Result<void> downloadDeb(const std::string& directory, const std::string& name, const std::string& version);

// Returns the path (directory/file) of the package file of name in directory:
// among the files "name_*.deb", the one of version (its epoch colon written
// "%3a", as the fetch names it), otherwise the only match; empty when none fits.
std::string findPackageFile(const std::string& directory, const std::string& name, const std::string& version);
