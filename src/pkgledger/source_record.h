#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pkgledger/source_info.h"
#include "platform/deb822.h"

// Fills the record fields that the source stanza gives (Package, Version,
// Binary, Homepage, Maintainer, Build-Depends, Build-Depends-Indep); folded
// fields are read whole.
void applySourceStanza(const platform::Deb822Stanza& stanza, sourceInfo& record);

// Appends the source package that one dependency's "show" stanza names: the
// first word of its Source field, or the dependency itself when it has none;
// notes its version in record.DependsSourceVersions unless noted already.
void appendDependencySource(const platform::Deb822Stanza& stanza, const std::string& dependency, sourceInfo& record);

// Builds the record of one list line from the source stanza that `apt source`
// would fetch: its fields, the Depends (and the version and architecture) of
// every binary's stanza of that source version, the dependencies' source
// packages, and the licences of the source package. Binaries that apt-cache
// cannot show because the stanza's Package-List makes them udebs or another
// architecture's are no failure: they keep their place, with the source's
// version, and get one debug line per record. A dependency that apt-cache
// knows only as a virtual package (no stanza) names no source. Never fails: every failure is
// logged with the package it is about, leaves its fields empty and is noted in
// the record's Failures.
sourceInfo getSourceInfo(const std::string& line);
