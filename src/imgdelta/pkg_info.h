#pragma once

#include <map>
#include <string>

// The relation fields of a package's record that can name an earlier name of
// it, as the record gives them; empty when the record has none or is unknown.
struct PkgRelations {
  std::string provides;
  std::string replaces;
  std::string breaks;

  // Compares all three fields.
  bool operator==(const PkgRelations&) const = default;
};

// What is known of one package in one image.
struct PkgInfo {
  std::string source;        // source package name; empty when none was found
  std::string version;       // the version exactly as the image states it
  std::string install_size;  // installed size in KB as given; empty when unknown
  PkgRelations relations{};  // only used to pair renamed packages

  // Compares all three fields.
  bool operator==(const PkgInfo&) const = default;
};

// Package name (or application ID followed by ":QZPkg") to what the image says of it.
// Ordered by name so that every listing is reproducible.
using PkgMap = std::map<std::string, PkgInfo>;

// Architecture name (possibly empty) to the package map of that architecture's image.
using ArchMap = std::map<std::string, PkgMap>;
