/*
 * Tests how removed and added packages are matched as renames. parseRelations and relationHolds
 * read and check relation fields, hasRenameSuffix and hasSonameChange judge a pair of names, and
 * findRenamePairs combines both over the diff that isoPkgDiff returns. Each pair is flattened into
 * one line of text so that whole expected lists can be compared.
 */
#include "imgdelta/rename_pairs.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Install size is left empty, and relations default to empty Provides, Replaces and Breaks.
PkgInfo pkg(const std::string& source, const std::string& version, PkgRelations relations = {}) {
  return PkgInfo{source, version, "", std::move(relations)};
}

// Line format: old name and version, an arrow, new name and version, the source in brackets ("old
// -> new" when the two sources differ), the link that paired them, and the change kind.
std::vector<std::string> pairTexts(const PkgMap& oldMap, const PkgMap& newMap) {
  std::vector<std::string> texts;
  for (const auto& pair : findRenamePairs(isoPkgDiff(oldMap, newMap), oldMap, newMap)) {
    texts.push_back(pair.oldName + " " + pair.oldVersion + " -> " + pair.newName + " " + pair.newVersion + " [" +
                    pair.source + "] " + pair.link + " " + pair.change);
  }
  return texts;
}

}  // namespace

// Entries split on commas and alternatives on "|", each alternative kept separately. An ":any"
// qualifier is dropped, a blank before the version is optional, and an invalid name such as
// Bad_Name is skipped.
TEST(RenamePairs, ParsesRelationFields) {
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

// The candidate is checked against the relation's version. An empty operator always holds, and
// versions compare by Debian order, so "1.0" equals "1.00" and "3.1-2" sorts before "3.1-2.1~",
// which makes << hold.
TEST(RenamePairs, RelationVersionConditions) {
  const std::vector<std::tuple<std::string, std::string, std::string, bool>> cases = {
      {"", "", "1.0", true},       {"<<", "2.0", "1.0", true},
      {"<<", "1.0", "1.0", false}, {"<=", "1.0", "1.0", true},
      {"=", "1.0", "1.00", true},  {"=", "1.0", "1.1", false},
      {">=", "1.1", "1.0", false}, {">>", "1.0", "1.1", true},
      {">>", "1.1", "1.1", false}, {"<<", "3.1-2.1~", "3.1-2", true},
  };
  for (const auto& [op, version, candidate, holds] : cases) {
    EXPECT_EQ(relationHolds({"p", op, version}, candidate), holds) << op << " " << version << " " << candidate;
  }
}

// In these cases a rename suffix is t64 or c2 added right after the digits that end the old name
// or come before a dash part. A soname change keeps the lettered stem and changes only the
// trailing version digits, with t64 allowed after them. A digits-only name, or a number followed
// by another part such as -bin or -base, counts as neither.
TEST(RenamePairs, NameRules) {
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
  for (const auto& [oldName, newName, suffix, soname] : cases) {
    EXPECT_EQ(hasRenameSuffix(oldName, newName), suffix) << oldName << " " << newName;
    EXPECT_EQ(hasSonameChange(oldName, newName), soname) << oldName << " " << newName;
  }
}

// All three fields of t64 name libssl3, so Provides, Replaces and Breaks each count as a link.
TEST(RenamePairs, PairsByRelationsThenBySourceAndName) {
  const PkgRelations t64{"libssl3 (= 3.3.1-1)", "libssl3", "libssl3 (<< 3.3.1-1)"};
  struct Case {
    const char* what;
    PkgMap oldMap;
    PkgMap newMap;
    std::vector<std::string> pairs;
  };
  // Relation links are tried first, and names match only within one source. When more than one
  // candidate remains on either side, nothing is paired, except that a same-source candidate whose
  // name extends the old one beats another relation candidate. A Breaks version condition must
  // hold for the old version, and an empty source or a :QZPkg entry never pairs.
  const std::vector<Case> cases = {
      {"t64 rename linked by Provides, Replaces and Breaks",
       {{"libssl3", pkg("openssl", "3.0.11-1")}},
       {{"libssl3t64", pkg("openssl", "3.3.1-1", t64)}},
       {"libssl3 3.0.11-1 -> libssl3t64 3.3.1-1 [openssl] Provides/Replaces/Breaks Upgrade"}},
      {"the same-source candidate extending the old name wins over another that names it",
       {{"libssl3", pkg("openssl", "3.0.11-1")}},
       {{"libssl3t64", pkg("openssl", "3.3.1-1", t64)},
        {"openssl-provider-legacy", pkg("openssl", "3.3.1-1", {"", "libssl3", "libssl3 (<< 3.3.1-1)"})}},
       {"libssl3 3.0.11-1 -> libssl3t64 3.3.1-1 [openssl] Provides/Replaces/Breaks Upgrade"}},
      {"two candidates that both extend the old name stay unpaired",
       {{"libssl3", pkg("openssl", "3.0.11-1")}},
       {{"libssl3t64", pkg("openssl", "3.3.1-1", t64)}, {"libssl3a", pkg("openssl", "3.3.1-1", t64)}},
       {}},
      {"a new package that names two removed ones stays unpaired",
       {{"foo-data", pkg("foo", "1")}, {"foo-common", pkg("foo", "1")}},
       {{"foo-all", pkg("foo", "2", {"", "foo-data, foo-common", ""})}},
       {}},
      {"a Breaks whose version condition excludes the old package is no link",
       {{"old-tool", pkg("tool", "2.0")}},
       {{"new-tool", pkg("tool2", "2.1", {"", "", "old-tool (<< 1.0)"})}},
       {}},
      {"an alternative and an architecture qualifier still name the package",
       {{"old-tool", pkg("tool", "2.0")}},
       {{"new-tool", pkg("tool2", "2.1", {"", "other | old-tool:any (<< 3)", ""})}},
       {"old-tool 2.0 -> new-tool 2.1 [tool -> tool2] Replaces Upgrade"}},
      {"soname bump from one source",
       {{"libicu72", pkg("icu", "72.1-3")}},
       {{"libicu76", pkg("icu", "76.1-4")}},
       {"libicu72 72.1-3 -> libicu76 76.1-4 [icu] 同源+soname变更 Upgrade"}},
      {"a rename whose version goes down",
       {{"libbar2", pkg("bar", "2.0")}},
       {{"libbar2t64", pkg("bar", "1.5")}},
       {"libbar2 2.0 -> libbar2t64 1.5 [bar] 同源+改名后缀 Downgrade"}},
      {"two same-source candidates for one old name stay unpaired",
       {{"libfoo1", pkg("foo", "1")}},
       {{"libfoo2", pkg("foo", "2")}, {"libfoo3", pkg("foo", "3")}},
       {}},
      {"names alone never pair packages of different sources",
       {{"libfoo1", pkg("foo", "1")}},
       {{"libfoo1t64", pkg("foo-ng", "2")}},
       {}},
      {"a package a relation leaves ambiguous is not paired by its name instead",
       {{"libz1", pkg("z", "1")}, {"libz-old", pkg("z", "1")}},
       {{"libz2", pkg("z", "2", {"", "libz1", ""})}, {"libz-new", pkg("z", "2", {"", "libz1", ""})}},
       {}},
      {"unknown sources and applications never pair",
       {{"libq1", pkg("", "1")}, {"app1:QZPkg", pkg("", "1")}},
       {{"libq2", pkg("", "2")}, {"app2:QZPkg", pkg("", "2")}},
       {}},
  };
  // The change kind follows the version comparison of the two paired packages, so a rename to a
  // lower version is a Downgrade.
  for (const auto& c : cases) {
    EXPECT_EQ(pairTexts(c.oldMap, c.newMap), c.pairs) << c.what;
  }
}
