#pragma once

#include <string>

#include "platform/result.h"

// Fetches and unpacks the source package name=fetchVersion(version) into
// directory with the package tool's "source". Fails without running anything
// when the name or version is not Debian syntax, and when the tool cannot be
// started or exits non-zero.
platform::Result<void> downloadSource(const std::string& directory, const std::string& name,
                                      const std::string& version);
