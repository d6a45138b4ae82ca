#pragma once

#include <string>

#include "platform/result.h"

// Appends every regular file under the report tree from to the file of the
// same relative path under into, creating missing directories and files with
// the modes of their counterparts under from; entries are taken in byte order
// of their names. Report files are append-only, so merging trees one after
// another in list order gives the files one run in that order would have
// written. Anything under from that is neither a directory nor a regular file
// (a symbolic link included) is refused, as is a file where into holds a
// directory or the other way round. Errors name the entry as the user knows
// it: shown, the name of the tree's root for the user, with the entry's
// relative path (a shard's report file, rather than a hidden scratch path);
// one from a full disk is marked diskFull.
[[nodiscard]] platform::Result<void> mergeReportTree(const std::string& from, const std::string& into,
                                                     const std::string& shown);
