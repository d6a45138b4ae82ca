#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "surfscan/api_compare.h"
#include "surfscan/installed_headers.h"
#include "surfscan/run_outcome.h"

// What an API check that compared its documents leaves for a check that
// joins it with the libraries: each version's document and export headers.
struct ApiDocuments {
  bool compared = false;
  std::string oldDocument;
  std::string newDocument;
  ExportHeaders exports;
};

// Checks one source package's API between two versions: fetches both sources
// with the package tool tool,
// generates and compares their API documents and appends the outcome to the
// console and the report files. Failed when a step fails; a workspace or
// document that cannot be made stops the run. documents, when given, learns
// where the compared documents are.
[[nodiscard]] Outcome<Verdict> checkSourceApi(const std::string& tool, const std::string& name,
                                              const std::string& oldVersion, const std::string& newVersion,
                                              ApiDocuments* documents = nullptr);

// A binary package that a source version builds, at the version built from it.
struct BuiltBinary {
  std::string name;
  std::string version;
  std::vector<platform::Deb822Stanza> stanzas;  // every version of the package the index holds
};

// Returns the packages of a source descriptor's Binary field (signed or not)
// that wanted accepts by name and that are Debian syntax, each at the binary
// version built from the source version (see builtBinaryVersion); a package
// the index lacks is not built for this architecture and is left out.
std::vector<BuiltBinary> builtBinaries(const std::string& descriptor, const std::string& source,
                                       const std::string& version,
                                       const std::function<bool(const std::string&)>& wanted);

// Returns the index stanzas of a binary package, every version the index
// holds (apt-cache show); none when it fails.
std::vector<platform::Deb822Stanza> showPackage(const std::string& package);

// Finds the headers that the version's development packages install (each
// package fetched at the version built from this source version, unpacked,
// its headers under /usr/include placed in the version's source tree) and
// their document paths. A package that cannot be fetched gets a warning line
// and is listed as unfetched, unless the disk is full: that stops the run.
[[nodiscard]] Outcome<InstalledHeaders> findInstalledHeaders(const std::string& tool, const std::string& directory,
                                                             const std::string& name, const std::string& version);

// Returns each side's export headers: its own paths; a side whose packages are
// not all known takes the other side's; every header when neither is known
// (no development package at all, or none fetched).
ExportHeaders exportHeaders(const InstalledHeaders& oldSide, const InstalledHeaders& newSide);

// Returns the first line of the Binary field of a source descriptor's text,
// signed or not (the whole text's first line when no stanza has that field).
std::string binaryFieldLine(const std::string& descriptor);

// Formats the change map as the API report file holds it, path by path.
std::string formatApiChanges(const ApiChangeMap& changes);
