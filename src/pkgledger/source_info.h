#pragma once

#include <string>
#include <vector>

// Holds the version and architecture of one binary package as its "show"
// stanza gives them; empty texts where the stanza lacks the field.
struct BinaryPackage {
  std::string Name;
  std::string Version;
  std::string Architecture;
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
  // The binaries that the package tool shows as built from this source
  // version, in Binary order. Only the SBOM forms write them: the other forms
  // keep their ten fields.
  std::vector<BinaryPackage> BinaryPackages;
};
