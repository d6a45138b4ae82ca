#pragma once

#include <map>
#include <string>
#include <vector>

#include "imgdelta/pkg_info.h"
#include "platform/progress.h"

// A package's source name, installed size and relation fields as the package
// tool reports them.
struct SourceAndSize {
  std::string source;
  std::string size;
  PkgRelations relations{};
};

// Reads the first record of show output: the source defaults to the package
// name, "Source: " and "Installed-Size: " lines set their second word; an empty
// line or the third matching line ends the reading of these two. The relation
// fields come from the whole first record.
SourceAndSize parseShowRecord(const std::string& name, const std::string& output);

// Returns the package's first show record, as "tool show name:arch name" prints
// it (empty when there is none, or the tool is empty, or the name or the
// architecture is not valid Debian syntax, which never reaches the tool).
// Records are remembered per argument vector for the whole run, so each
// distinct lookup starts the tool at most once.
const std::string& showRecord(const std::string& tool, const std::string& name, const std::string& arch);

// Asks the tool about all names in one "show" run (a few when the argument
// vector would grow too long) and remembers each name's first record, exactly
// as showRecord would have found it. A name without a record is asked alone:
// when that finds one, or the tool fails on several names, or its output
// cannot be split by package, each name of the run is asked alone as before.
// progress gets one line per tool run.
void showRecords(const std::string& tool, const std::vector<std::string>& names, const std::string& arch,
                 const platform::ProgressLines& progress);

// Looks up a package's source and size with the given tool (nothing when the
// tool is empty) from its show record. A name or architecture that is not
// valid Debian syntax never reaches the tool and is answered like an unknown
// package.
SourceAndSize lookupSource(const std::string& tool, const std::string& name, const std::string& arch);
