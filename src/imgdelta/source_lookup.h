#pragma once

#include <string>
#include <vector>

#include "imgdelta/pkg_info.h"
#include "platform/deb822.h"
#include "platform/progress.h"

// A package's source name, installed size and relation fields as the package
// tool reports them.
struct SourceAndSize {
  std::string source;
  std::string size;
  PkgRelations relations{};
};

// Reads a package's first show record: the source is the first word of its
// Source field (the package name when it has none), the size that of its
// Installed-Size field; the relation fields are taken whole, folded lines
// joined with a blank.
SourceAndSize parseShowRecord(const std::string& name, const platform::Deb822Stanza& record);

// Returns the package's first show record, as "tool show name:arch name" prints
// it (empty when there is none, or the tool is empty, or the name or the
// architecture is not valid Debian syntax, which never reaches the tool).
// Records are remembered per argument vector for the whole run, so each
// distinct lookup starts the tool at most once.
const platform::Deb822Stanza& showRecord(const std::string& tool, const std::string& name, const std::string& arch);

// Asks the tool about all names in one "show" run (a few when the argument
// vector would grow too long) and remembers each name's first record, exactly
// as showRecord would have found it. The names that run leaves without a
// record are asked together in one more run; a name is asked alone only where
// a run's output cannot be split by package (see splitShowOutput), or when a
// tool that failed on several names has never answered several at once.
// progress gets one line per tool run.
void showRecords(const std::string& tool, const std::vector<std::string>& names, const std::string& arch,
                 const platform::ProgressLines& progress);

// Looks up a package's source and size with the given tool (nothing when the
// tool is empty) from its show record. A name or architecture that is not
// valid Debian syntax never reaches the tool and is answered like an unknown
// package.
SourceAndSize lookupSource(const std::string& tool, const std::string& name, const std::string& arch);
