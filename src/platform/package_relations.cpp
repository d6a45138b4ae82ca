/*
 * Splits a Debian relation field into its alternatives and checks a version against one of them.
 * parseRelations splits at commas, then at bars, cuts each piece into name, operator and version,
 * and keeps only the pieces whose name passes isDebianPackageName; relationHolds maps each
 * operator onto the caller's newer-than ordering.
 */
#include "platform/package_relations.h"

#include "platform/debian_syntax.h"
#include "platform/text.h"

namespace platform {

std::vector<Relation> parseRelations(std::string_view field) {
  std::vector<Relation> relations;
  for (const auto& entry : splitAt(field, ',')) {
    for (const auto& alternative : splitAt(entry, '|')) {
      auto text = trimBlanks(alternative);
      Relation relation;
      auto open = text.find('(');
      relation.name = trimBlanks(text.substr(0, open));
      // Build-profile and architecture restrictions never occur in binary
      // relations; whatever follows the name is its version part or nothing.
      relation.name = relation.name.substr(0, relation.name.find_first_of(" \t:["));
      if (open != std::string::npos) {
        auto close = text.find(')', open);
        auto inside = trimBlanks(text.substr(open + 1, close == std::string::npos ? close : close - open - 1));
        // The operator is the leading run of '<', '>' and '=': ">= 1" gives op ">=" and version
        // "1", and ">=" alone gives an empty version.
        auto versionStart = inside.find_first_not_of("<>=");
        relation.op = trimBlanks(inside.substr(0, versionStart));
        relation.version = versionStart == std::string::npos ? "" : trimBlanks(inside.substr(versionStart));
      }
      if (isDebianPackageName(relation.name)) {
        relations.push_back(std::move(relation));
      }
    }
  }
  return relations;
}

bool relationHolds(const Relation& relation, const std::string& version, const VersionNewer& isNewer) {
  const auto& op = relation.op;
  const auto& other = relation.version;
  if (op.empty()) {
    return true;
  }
  // The single "<" and ">" are read as strict, like "<<" and ">>"; an unknown operator holds for
  // no version.
  if (op == "<<" || op == "<") {
    return isNewer(other, version);
  }
  if (op == "<=") {
    return !isNewer(version, other);
  }
  if (op == "=") {
    return !isNewer(version, other) && !isNewer(other, version);
  }
  if (op == ">=") {
    return !isNewer(other, version);
  }
  if (op == ">>" || op == ">") {
    return isNewer(version, other);
  }
  return false;
}

}  // namespace platform
