#pragma once

#include <map>
#include <string>

// What is known of one package in one image.
struct PkgInfo {
  std::string source;        // source package name; empty when none was found
  std::string version;       // the version exactly as the image states it
  std::string install_size;  // installed size in KB as given; empty when unknown

  // Compares all three fields.
  bool operator==(const PkgInfo&) const = default;
};

// Package name (or application ID followed by ":QZPkg") to what the image says of it.
// Ordered by name so that every listing is reproducible.
using PkgMap = std::map<std::string, PkgInfo>;

// Architecture name (possibly empty) to the package map of that architecture's image.
using ArchMap = std::map<std::string, PkgMap>;
