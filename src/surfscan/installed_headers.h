#pragma once

#include <string>
#include <vector>

#include "platform/deb822.h"

// The export headers that one version's development packages install.
struct InstalledHeaders {
  // Document paths (relative to the source tree) of the installed headers.
  std::vector<std::string> paths;
  // "package version" of each development package that could not be fetched:
  // the version's export flags are then unknown.
  std::vector<std::string> unfetched;
  // Whether the source builds any development package for this architecture.
  bool anyPackage = false;
};

// Where installed headers that the source tree lacks (generated ones such as
// sqlite3.h) are written inside the tree, under their path below /usr.
extern const char* const kInstalledHeaderDirectory;

// Returns the version of binary package to fetch for the source package
// source at sourceVersion, from the package's index stanzas: the stanza of
// exactly that version, else one built from that source version (a binNMU),
// else the one of the same source sharing the longest beginning with it (a
// point release that rebuilt the binaries only); empty when none is of source.
std::string builtBinaryVersion(const std::vector<platform::Deb822Stanza>& stanzas, const std::string& package,
                               const std::string& source, const std::string& sourceVersion);

// Places the headers found under includeRoot (an unpacked package's
// usr/include) in the source tree and returns their document paths: a header
// whose text a file of the tree holds keeps that file's path; one file of the
// tree that best matches its path (longest common ending) gets the installed
// text; with none, or several and none alike, the header is written under
// kInstalledHeaderDirectory.
std::vector<std::string> placeInstalledHeaders(const std::string& includeRoot, const std::string& tree);
