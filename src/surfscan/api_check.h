#pragma once

#include <set>
#include <string>
#include <vector>

#include "surfscan/api_compare.h"
#include "surfscan/run_outcome.h"

// Checks one source package's API between two versions: fetches both sources
// with the package tool tool,
// generates and compares their API documents and appends the outcome to the
// console and the report files. Failed when a step fails; a workspace or
// document that cannot be made stops the run.
[[nodiscard]] Outcome<Verdict> checkSourceApi(const std::string& tool, const std::string& name,
                                              const std::string& oldVersion, const std::string& newVersion);

// Returns the paths ("./include/foo.h") in the version's source tree of the
// headers that the package's development packages install, as "find . -name"
// prints them for each installed base name (one walk of the tree serves them
// all). A development package whose fetch fails is skipped, unless the disk
// is full: that stops the run.
[[nodiscard]] Outcome<std::set<std::string>> findExportHeadFiles(const std::string& tool, const std::string& directory,
                                                                 const std::string& name, const std::string& version);

// Returns the export header list of both versions' header paths, without "./";
// one empty entry when there are none.
std::vector<std::string> compareHeadsMap(const std::set<std::string>& oldHeads, const std::set<std::string>& newHeads);

// Returns the first line of the Binary field of a source descriptor's text,
// signed or not (the whole text's first line when no stanza has that field).
std::string binaryFieldLine(const std::string& descriptor);

// Returns the base names of the header members ("...h") of a package listing.
std::vector<std::string> headerBaseNames(const std::string& listing);

// Formats the change map as the API report file holds it, path by path.
std::string formatApiChanges(const ApiChangeMap& changes);
