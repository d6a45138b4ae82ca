#pragma once

#include <string>

// Returns the check label: "name old --> new".
std::string checkLabel(const std::string& name, const std::string& oldVersion, const std::string& newVersion);

// Returns the check label of a package that may have been renamed:
// "old-name old --> new-name new", or "name old --> new" when both names agree.
std::string checkLabel(const std::string& oldName, const std::string& oldVersion, const std::string& newName,
                       const std::string& newVersion);

// Returns the version to fetch the source with: a final "+b" and one digit
// removed (3.2+b1 gives 3.2; +b12 stays), when the version has three characters or more.
std::string fetchVersion(const std::string& version);

// Returns the upstream version of the fetched source: no epoch, cut before the
// last "-" (2:1.4-3+b1 gives 1.4).
std::string upstreamVersion(const std::string& version);

// Returns the unpacked source tree: directory/name-upstream.
std::string sourceTreePath(const std::string& directory, const std::string& name, const std::string& version);

// Returns the source descriptor file: directory/name_v.dsc, v being the fetch
// version without its epoch.
std::string descriptorPath(const std::string& directory, const std::string& name, const std::string& version);
