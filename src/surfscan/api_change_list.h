#pragma once

#include <functional>
#include <map>
#include <string>

#include "surfscan/check_tally.h"
#include "surfscan/run_outcome.h"

// Source package name → "old new" versions, from a change list.
using SourceMap = std::map<std::string, std::string>;

// The check of one source package between two versions (the API mode's, or
// the joined one).
using SourceCheck = std::function<Outcome<Verdict>(const std::string& name, const std::string& oldVersion,
                                                   const std::string& newVersion)>;

// Checks every source package of a change list's "Upgrade" lines with check
// (sources found with the package tool tool),
// up to jobs at once (see runPackageChecks), printing a "i/n " progress mark
// before each and appending to report/sourceList.txt. Returns what the checks
// found, each told by its API report; stops as getSourceName and each check do.
[[nodiscard]] Outcome<CheckTally> checkApiChangeList(const std::string& tool, const std::string& changeListPath,
                                                     long long jobs, const SourceCheck& check);

// Maps the "Upgrade" lines of a change list (see changeListEntries) to their
// source packages as the package tool tool shows them, a renamed package's
// two names each to its own (a later line of the same source wins). A list
// that readChangeList refuses stops the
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
