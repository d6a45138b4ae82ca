#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Holds one entry of a relation field: a package name with its optional
// version relation ("<<", "<=", "=", ">=", ">>"); an architecture qualifier is dropped.
struct Relation {
  std::string name;
  std::string op;       // empty when the entry has no version
  std::string version;  // empty when the entry has no version
};

// Tells whether Debian version a is newer than b; callers pass their program's ordering.
using VersionNewer = std::function<bool(const std::string& a, const std::string& b)>;

// Parses a relation field ("a (>= 1), b:any | c (<< 2)"): every alternative of
// every entry, in order; entries whose name is not a valid package name are left out.
std::vector<Relation> parseRelations(std::string_view field);

// Tells whether a package of the given version is one the relation names.
bool relationHolds(const Relation& relation, const std::string& version, const VersionNewer& isNewer);

}  // namespace platform
