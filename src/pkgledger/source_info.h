#pragma once

#include <map>
#include <string>
#include <vector>

// Holds the version, architecture and package type of one binary package:
// as its "show" stanza gives them, or, for a udeb or a binary of another
// architecture that apt-cache does not show, the source's version and what
// the source stanza's Package-List says. Empty texts where nothing says.
struct BinaryPackage {
  std::string Name;
  std::string Version;
  std::string Architecture;
  std::string Type = "deb";  // "udeb" for the installer's packages
};

// Says which look-ups of a record failed, for the run's summary.
struct LookupFailures {
  bool source = false;    // the list line's source stanza: the record is empty
  bool licences = false;  // the source package's fetch for its licences
};

// Holds one source package's record; every field starts empty. The member order is
// the order of the keys and columns in every report form.
struct sourceInfo {
  std::string SourceName;
  std::string Version;
  std::vector<std::string> Binary;
  std::string Homepage;
  std::string Maintainer;
  std::vector<std::string> BuildDepends;
  std::vector<std::string> BuildDependsIndep;
  std::vector<std::string> Depends;
  std::vector<std::string> DependsSource;
  std::vector<std::string> Licenses;
  // The binaries of this source version, in Binary order: those the package
  // tool shows as built from it, and the udebs and other architectures' ones
  // it cannot show. Only the SBOM forms write them: the other forms keep
  // their ten fields.
  std::vector<BinaryPackage> BinaryPackages;
  // The version of each DependsSource name, as the newest stanza of a
  // dependency built from it gives it. Only the SBOM forms write them.
  std::map<std::string, std::string> DependsSourceVersions;
  // Written by no report form.
  LookupFailures Failures;
};
