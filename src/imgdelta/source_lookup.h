#pragma once

#include <string>

#include "imgdelta/pkg_info.h"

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

// Looks up a package's source and size with the given tool (nothing when the
// tool is empty), running "tool show name:arch name". Outputs are remembered per
// argument vector, so within one run each distinct lookup starts the tool once.
// A name or architecture that is not valid Debian syntax never reaches the tool
// and is answered like an unknown package.
SourceAndSize lookupSource(const std::string& tool, const std::string& name, const std::string& arch);
