#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// Returns the name of the working directory of one licence lookup:
// "getLicenses_<name>_<version>", directly inside the current directory.
std::string licenseWorkingDirectory(const std::string& name, const std::string& version);

// Returns the paths of all entries below dir named copyright, copyright.in,
// COPYRIGHT, COPYING or COPYING.GPL: entries in byte order of their names, a
// directory's contents before the directory itself, symbolic links not followed.
// A directory that cannot be listed contributes nothing.
std::vector<std::string> findCopyrightFiles(const std::string& dir);

// Fetches the source package name=version with apt into a fresh working
// directory and returns the licence names of its copyright files in the order
// found. Only regular files of at most 16 MiB are read, links resolved inside
// the working directory only; a skipped file gets a log line. The directory is
// removed afterwards, except after a failed fetch. Invalid names and versions
// fail like a failed fetch, touching no tool and no path; every failure is logged.
[[nodiscard]] platform::Result<std::vector<std::string>> getLicenses(const std::string& name,
                                                                     const std::string& version);
