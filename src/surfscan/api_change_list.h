#pragma once

#include <functional>
#include <map>
#include <string>

#include "surfscan/run_outcome.h"

// Source package name → "old new" versions, from a change list.
using SourceMap = std::map<std::string, std::string>;

// Checks every source package of a change list's "Upgrade" lines in API mode
// with the package tool tool,
// up to jobs at once (see runPackageChecks), printing a "i/n " progress mark
// before each and appending to report/sourceList.txt. Failed when any check
// failed; stops as getSourceName and each check do.
[[nodiscard]] Outcome<Verdict> checkApiChangeList(const std::string& tool, const std::string& changeListPath,
                                                  long long jobs);

// Maps the "Upgrade" lines of a change list to their source packages, as the
// package tool tool shows them (a later line of the same source wins). A list that readChangeList refuses stops the
// run with the fatal error "<path> read fail.".
[[nodiscard]] Outcome<SourceMap> getSourceName(const std::string& tool, const std::string& changeListPath);

// Maps a change list's text to source packages with lookup giving each binary
// package's source name.
SourceMap sourceMapFromText(const std::string& text, const std::function<std::string(const std::string&)>& lookup);

// Returns the source package of a binary package from the show output of the
// package tool tool: the first word of the first record's Source field, or the name
// itself. A "name:arch" is looked up, and stands in, without its qualifier.
std::string cmdGetSource(const std::string& tool, const std::string& name);

// Returns the source name from show output (see cmdGetSource); fallback when
// its first record has no Source field.
std::string sourceFromShowOutput(const std::string& output, const std::string& fallback);
