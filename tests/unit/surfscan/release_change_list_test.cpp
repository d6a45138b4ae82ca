/*
 * Checks that releaseChangeList compares two release views, built by view() from package records,
 * and returns sorted "Upgrade" lines for packages whose version changed. Unchanged packages such
 * as "same", and packages only on the old side such as "gone", give no line.
 * ReleaseSelection::Libraries keeps a package when either of its sections is a library one: zlib1g
 * (libs to oldlibs), libtool-bin (devel to libdevel) and libssl3 (misc to libs) stay, and editor
 * goes.
 */
#include "surfscan/release_change_list.h"

#include <gtest/gtest.h>

namespace {

// Keys each record by its name, which is how old and new entries are matched.
ReleaseView view(const std::vector<ReleasePackage>& packages) {
  ReleaseView packagesByName;
  for (const ReleasePackage& package : packages) {
    packagesByName.emplace(package.name, package);
  }
  return packagesByName;
}

// The selection looks at both sides: a package that moved into or out of
// the library sections stays, and so does a rename whose new side is a library.
TEST(ReleaseChangeList, SelectsLibrariesOnEitherSideAndSortsRenamesAmongUpgrades) {
  const ReleaseView oldView = view({
      {"zlib1g", "1:1.2.13", "zlib", "libs", "", "", ""},
      {"libtool-bin", "1.0", "tool", "devel", "", "", ""},
      {"libssl3", "3.0.11-1", "openssl", "misc", "", "", ""},
      {"same", "1", "same", "libs", "", "", ""},
      {"gone", "1", "gone", "libs", "", "", ""},
      {"editor", "1", "editor", "editors", "", "", ""},
  });
  const ReleaseView newView = view({
      {"zlib1g", "1:1.3.1", "zlib", "oldlibs", "", "", ""},
      {"libtool-bin", "2.0", "tool", "libdevel", "", "", ""},
      {"libssl3t64", "3.5.1-1", "openssl", "libs", "libssl3 (= 3.5.1-1)", "libssl3", "libssl3 (<< 3.5.1-1)"},
      {"same", "1", "same", "libs", "", "", ""},
      {"editor", "2", "editor", "editors", "", "", ""},
  });
  // Sorted as plain strings, so the rename sorts under its old name libssl3, between editor and
  // libtool-bin.
  const std::vector<std::string> all = {
      "Upgrade editor 1 -> 2",
      "Upgrade libssl3 3.0.11-1 -> libssl3t64 3.5.1-1",
      "Upgrade libtool-bin 1.0 -> 2.0",
      "Upgrade zlib1g 1:1.2.13 -> 1:1.3.1",
  };
  EXPECT_EQ(releaseChangeList(oldView, newView, ReleaseSelection::All), all);
  EXPECT_EQ(releaseChangeList(oldView, newView, ReleaseSelection::Libraries),
            (std::vector<std::string>{all[1], all[2], all[3]}));
}

}  // namespace
