#pragma once

#include <string>
#include <vector>

#include "surfscan/apt_release_view.h"
#include "surfscan/run_outcome.h"

// Which packages a release change list keeps.
enum class ReleaseSelection {
  All,
  Libraries,  // Section libs, libdevel or oldlibs, or a library package's name, on either side
};

// Returns the change list between two releases' candidates: "Upgrade name old
// -> new" for each package present in both at different versions, and "Upgrade
// old-name old -> new-name new" for each package the kit's rename rule finds
// renamed (renames are found among all packages, then selected). Sorted by
// the (old) name; the same views give the same lines.
std::vector<std::string> releaseChangeList(const ReleaseView& oldView, const ReleaseView& newView,
                                           ReleaseSelection selection);

// Writes on standard output the change list between what two apt
// configuration files see (see readReleaseViews); a configuration that cannot
// be read stops the run with apt's message on standard error and status 1.
[[nodiscard]] Outcome<void> writeReleaseChangeList(const std::string& oldAptConfig, const std::string& newAptConfig,
                                                   ReleaseSelection selection);
