#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A version as dpkg reads it: blank (empty or "<unknown>"), or epoch, upstream
// version and revision.
struct DpkgVersion {
  bool blank = false;
  long epoch = 0;
  std::string upstream;
  std::string revision;
};

// Parses a version with dpkg's rules (surrounding blanks trimmed; blanks inside,
// a bad or empty epoch, an empty revision or upstream part refused);
// nullopt for what dpkg refuses with an error.
std::optional<DpkgVersion> parseDpkgVersion(std::string_view text);

// Tells whether a is newer than b, exactly as "dpkg --compare-versions a gt b"
// exiting with status 0 would, but in-process: equal texts cost nothing, the
// ordering comes from libapt-pkg, and what dpkg refuses is "not newer".
bool ver_is_gt(const std::string& a, const std::string& b);

// Orders two versions as dpkg does, for sorting: negative when a is older
// than b, positive when newer, zero when dpkg holds them equal. A version dpkg
// refuses orders as neither newer nor older than any other.
int compareVersions(const std::string& a, const std::string& b);

}  // namespace platform
