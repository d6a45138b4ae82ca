/*
 * Tests the package-name helpers. parseRelations splits a dependency field into name, operator and
 * version, and isLibraryPackageName classifies package names. hasRenameSuffix and hasSonameChange
 * judge a pair of old and new names, telling a rename that appends a suffix from a change of the
 * library's version number.
 */
#include "platform/rename_rule.h"

#include <gtest/gtest.h>

#include <tuple>

namespace platform {
namespace {

TEST(RenameRule, ParsesRelationFields) {
  // Blanks around entries and operators are dropped, ":any" is removed from the name, both sides
  // of an alternative are kept, an epoch stays in the version, and an invalid name such as
  // Bad_Name is skipped.
  auto relations = parseRelations(" libssl3 (= 3.0.11-1),libfoo:any (<<2) | libbar ,Bad_Name, libz (>= 1:1.2)");
  std::vector<std::tuple<std::string, std::string, std::string>> got;
  for (const auto& r : relations) {
    got.emplace_back(r.name, r.op, r.version);
  }
  EXPECT_EQ(got,
            (std::vector<std::tuple<std::string, std::string, std::string>>{
                {"libssl3", "=", "3.0.11-1"}, {"libfoo", "<<", "2"}, {"libbar", "", ""}, {"libz", ">=", "1:1.2"}}));
  EXPECT_TRUE(parseRelations("").empty());
}

TEST(RenameRule, LibraryPackageNames) {
  for (const char* name : {"libgtk2.0-0", "coinor-libbonmin4", "libssl3t64", "libsigc++-1.2-5c2", "liblammps0"}) {
    EXPECT_TRUE(isLibraryPackageName(name)) << name;
  }
  // The rejected names are development and documentation packages, a lib name with no trailing
  // number, non-library packages and the bare prefix.
  for (const char* name : {"libfoo-dev", "libreoffice-core", "python3", "glibc-source2", "libfoo-doc", "lib"}) {
    EXPECT_FALSE(isLibraryPackageName(name)) << name;
  }
}

TEST(RenameRule, NameRules) {
  // old name, new name, rename suffix, soname change
  const std::vector<std::tuple<std::string, std::string, bool, bool>> cases = {
      {"libssl3", "libssl3t64", true, false},
      {"libcurl3-gnutls", "libcurl3t64-gnutls", true, false},
      {"libglib2.0-0", "libglib2.0-0t64", true, false},
      {"libsigc++-1.2-5", "libsigc++-1.2-5c2", true, false},
      {"libfoo1", "libfoo1x", false, false},
      {"libfoo", "libfoot64", false, false},
      {"libicu72", "libicu76", false, true},
      {"libperl5.36", "libperl5.40", false, true},
      {"libx265-199", "libx265-215", false, true},
      {"libfoo1", "libfoo2t64", false, true},
      {"libfoo1-bin", "libfoo2-bin", false, false},
      {"libfoo1-bin", "libfoo2", false, false},
      {"libfoo1", "libbar2", false, false},
      {"libfoo1", "libfoo1", false, false},
      {"python3", "python3t64", true, false},
      {"123", "124", false, false},
      {"gcc-12-base", "gcc-14-base", false, false},
  };
  // The rows show suffixes such as t64 or c2 added to the name or before a trailing -gnutls, and
  // soname changes as a different number on the same stem. No pair counts as both, and neither
  // holds for identical names, different stems, -bin packages or suffixes like x.
  for (const auto& [oldName, newName, suffix, soname] : cases) {
    EXPECT_EQ(hasRenameSuffix(oldName, newName), suffix) << oldName << " " << newName;
    EXPECT_EQ(hasSonameChange(oldName, newName), soname) << oldName << " " << newName;
  }
}

}  // namespace
}  // namespace platform
