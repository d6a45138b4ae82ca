#pragma once

#include <string>
#include <string_view>

#include "pkgledger/source_info.h"

// Fills the record fields that the source stanza's field lines give (Package,
// Version, Binary, Homepage, Maintainer, Build-Depends, Build-Depends-Indep);
// a key given twice takes its later value.
void applySourceStanza(std::string_view stanza, sourceInfo& record);

// Appends the source package names that one dependency's "show" stanza names:
// the second blank-separated piece of every line starting with "Source: ",
// or the dependency itself when there is no such line.
void appendDependencySources(std::string_view stanza, const std::string& dependency, std::vector<std::string>& sources);

// Builds the record of one list line: the source stanza, the Depends of every
// binary and their source packages, and the licences of the source package.
// Never fails: every failure is logged and leaves its fields empty.
sourceInfo getSourceInfo(const std::string& line);
