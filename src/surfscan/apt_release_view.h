#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/result.h"

// A binary package as one apt configuration would install it: its candidate
// version's name, version, source, section and relation fields.
struct ReleasePackage {
  std::string name;
  std::string version;
  std::string source;
  std::string section;  // without an archive area ("contrib/libs" gives "libs")
  // The relation fields as an index writes them ("a (= 1), b"); parsed only
  // for the few packages the rename rule reads them of.
  std::string provides;
  std::string replaces;
  std::string breaks;
};

// The candidates of one apt configuration, by package name.
using ReleaseView = std::map<std::string, ReleasePackage>;

// Reads the package indexes that each apt configuration file (as APT_CONFIG
// names one) sees, through libapt-pkg, and returns, per file in order, every
// package of the native architecture that has a candidate version. Each file
// is read in a forked copy of this process, all at once: libapt-pkg's
// configuration is process-wide, so one process must never read two. Fails
// on the first file, in order, that is no readable regular file, that apt
// cannot read or build its cache from (the error holds apt's first message),
// or whose indexes hold no package at all.
[[nodiscard]] platform::Result<std::vector<ReleaseView>> readReleaseViews(
    const std::vector<std::string>& aptConfigPaths);

// Tells whether Debian version a is newer than b, by libapt-pkg's ordering.
bool aptVersionNewer(const std::string& a, const std::string& b);
