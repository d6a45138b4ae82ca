#pragma once

#include <string>
#include <vector>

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
};
