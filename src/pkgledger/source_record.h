#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pkgledger/source_info.h"
#include "platform/result.h"

// Fills the record fields that the source stanza's field lines give (Package,
// Version, Binary, Homepage, Maintainer, Build-Depends, Build-Depends-Indep);
// a key given twice takes its later value.
void applySourceStanza(std::string_view stanza, sourceInfo& record);

// Appends the source package names that one dependency's "show" stanza names:
// the second blank-separated piece of every line starting with "Source: ",
// or the dependency itself when there is no such line.
void appendDependencySources(std::string_view stanza, const std::string& dependency, std::vector<std::string>& sources);

// Returns the version and architecture of binary package name as built from
// the source version: the first stanza of apt-cache show's output whose
// Source field's version in parentheses, or else whose own Version, is
// sourceVersion. Nothing when no stanza is.
std::optional<BinaryPackage> binaryBuiltFrom(std::string_view output, const std::string& name,
                                             const std::string& sourceVersion);

// Builds the record of one list line: the source stanza, the Depends (and the
// version and architecture) of every binary, the dependencies' source
// packages, and the licences of the source package. Every failure is logged
// and leaves its fields empty; only a full disk, which no later line can get
// past, fails it (the licence fetch's error, marked diskFull).
platform::Result<sourceInfo> getSourceInfo(const std::string& line);
