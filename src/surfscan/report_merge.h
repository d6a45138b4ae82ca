#pragma once

#include <string>

#include "platform/result.h"

// Appends every regular file under the report tree from to the file of the
// same relative path under into, creating missing directories and files with
// the modes of their counterparts under from; entries are taken in byte order
// of their names. Report files are append-only, so merging trees one after
// another in list order gives the files one run in that order would have
// written. Anything under from that is neither a directory nor a regular file
// (a symbolic link included) is refused; the error names the path.
[[nodiscard]] platform::Result<void> mergeReportTree(const std::string& from, const std::string& into);
