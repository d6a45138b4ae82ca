// Debian changelog entries, the slice newer than an old version, and what a reviewer reads from it.
#include "imgdelta/debian_changelog.h"

#include <gtest/gtest.h>

#include "imgdelta/changelog_digest.h"

namespace {

const std::string kChangelog =
    "foo (2.0-1) unstable; urgency=high\n"
    "\n"
    "  * New upstream release; fixes CVE-2024-12345 and CVE-2024-1234.\n"
    "    Closes: #1001, bug#1002,  #1003\n"
    "\n"
    " -- Foo Maintainer <foo@example.org>  Mon, 01 Jan 2024 10:00:00 +0000\n"
    "\n"
    "foo (1.9-2) unstable experimental; urgency=low, binary-only=yes\n"
    "  * Fix CVE-2023-0001 (LP: #77, #78).\n"
    " -- Foo Maintainer <foo@example.org>  Sun, 31 Dec 2023 10:00:00 +0000\n"
    "stray line between entries\n"
    "foo (1.9-1) unstable; URGENCY=Emergency (security)\n"
    "  * A header without a trailer ends at the next header. closes: 999\n"
    "foo (1.0-1) unstable; urgency=medium\n"
    "  * Initial release.\n"
    " -- Foo Maintainer <foo@example.org>  Sat, 30 Dec 2023 10:00:00 +0000\n"
    "\n"
    "Local variables:\n"
    "foo (0.1-1) unstable; urgency=low\n";

std::vector<std::string> versions(const std::vector<ChangelogEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    out.push_back(entry.version);
  }
  return out;
}

TEST(DebianChangelog, ReadsEntriesRobustly) {
  std::vector<ChangelogEntry> entries;
  const std::size_t read = forEachChangelogEntry(kChangelog, [&](ChangelogEntry&& entry) {
    entries.push_back(std::move(entry));
    return true;
  });
  EXPECT_EQ(read, 4U);
  ASSERT_EQ(versions(entries), (std::vector<std::string>{"2.0-1", "1.9-2", "1.9-1", "1.0-1"}));
  EXPECT_EQ(entries[0].source, "foo");
  EXPECT_EQ(entries[0].urgency, "high");
  EXPECT_EQ(entries[0].body.size(), 2U);  // blank lines at both ends dropped
  EXPECT_EQ(entries[1].distributions, (std::vector<std::string>{"unstable", "experimental"}));
  EXPECT_EQ(entries[2].urgency, "emergency");
  EXPECT_EQ(entries[2].trailer, "");
  EXPECT_TRUE(entries[3].trailer.starts_with(" -- Foo"));

  // Not headers: an indented line, no version, a blank inside the version, no distribution, no ";".
  for (const char* line : {"  foo (1.0) unstable; urgency=low", "foo unstable; urgency=low",
                           "foo (1 .0) unstable; urgency=low", "foo (1.0); urgency=low", "foo (1.0) unstable"}) {
    EXPECT_EQ(forEachChangelogEntry(line, [](ChangelogEntry&&) { return true; }), 0U) << line;
  }
  // The reader stops when asked, and at the entry bound.
  EXPECT_EQ(forEachChangelogEntry(kChangelog, [](ChangelogEntry&&) { return false; }), 1U);
  EXPECT_EQ(forEachChangelogEntry(
                kChangelog, [](ChangelogEntry&&) { return true; }, 2),
            2U);
}

TEST(DebianChangelog, KeepsEntriesNewerThanTheOldVersion) {
  struct Case {
    std::string oldVersion;
    std::vector<std::string> expected;
    bool reachedOld;
  };
  const std::vector<Case> cases = {
      {"1.9-2", {"2.0-1"}, true},
      {"1.9-1+b1", {"2.0-1", "1.9-2"}, true},  // a binNMU of an older upload: not itself in the changelog
      {"1.5", {"2.0-1", "1.9-2", "1.9-1"}, true},
      {"0.5-1", {"2.0-1", "1.9-2", "1.9-1", "1.0-1"}, false},  // the changelog stops before it
      {"2.0-1", {}, true},
      {"3.0-1", {}, true},  // a downgrade
  };
  for (const auto& c : cases) {
    const ChangelogSlice slice = entriesNewerThan({kChangelog}, c.oldVersion, "2.0-1");
    EXPECT_EQ(versions(slice.entries), c.expected) << c.oldVersion;
    EXPECT_EQ(slice.reachedOld, c.reachedOld) << c.oldVersion;
    EXPECT_TRUE(slice.anyEntry);
  }
  // A binNMU's own changelog is read before its source's.
  const std::string binNmu =
      "foo (2.0-1+b1) unstable; urgency=low, binary-only=yes\n\n  * Rebuild.\n\n -- Buildd <b@example.org>  Tue, 02 "
      "Jan 2024 10:00:00 +0000\n";
  EXPECT_EQ(versions(entriesNewerThan({binNmu, kChangelog}, "1.9-2", "2.0-1+b1").entries),
            (std::vector<std::string>{"2.0-1+b1", "2.0-1"}));
  EXPECT_FALSE(entriesNewerThan({"an upstream ChangeLog\n* not Debian's\n"}, "1", "2").anyEntry);
  // A binary's own epoch (bsdutils 1:2.41 of util-linux 2.41) is no part of its source's entries.
  EXPECT_EQ(versions(entriesNewerThan({kChangelog}, "1:1.9-1", "1:2.0-1").entries),
            (std::vector<std::string>{"2.0-1", "1.9-2"}));
  EXPECT_TRUE(entriesNewerThan({kChangelog}, "1:1.9-1", "2.0-1").entries.empty());
}

TEST(ChangelogDigest, FindsCvesBugsUrgencyAndText) {
  const ChangelogSlice slice = entriesNewerThan({kChangelog}, "1.0-1", "2.0-1");
  const ChangelogDigest digest = digestEntries(slice.entries);
  EXPECT_EQ(digest.entryCount, 3U);
  EXPECT_EQ(digest.urgency, "emergency");
  EXPECT_EQ(digest.distributions, (std::vector<std::string>{"unstable", "experimental"}));
  EXPECT_EQ(digest.cves, (std::vector<std::string>{"CVE-2023-0001", "CVE-2024-1234", "CVE-2024-12345"}));
  EXPECT_EQ(digest.bugs, (std::vector<std::string>{"#999", "#1001", "#1002", "#1003", "LP: #77", "LP: #78"}));
  EXPECT_TRUE(digest.text.starts_with("foo (2.0-1) unstable; urgency=high\n  * New upstream release"));
  EXPECT_NE(digest.text.find("\n\nfoo (1.9-2)"), std::string::npos);

  // Look-alikes that name no CVE or bug.
  EXPECT_EQ(findCveIds("CVE-24-1234 CVE-2024-123 CVE-2024 xCVE-2021-44228."),
            (std::vector<std::string>{"CVE-2021-44228"}));
  EXPECT_EQ(findClosedBugs("Closes: none; HELP: #5; closes:#7,#8 and #9; Closes: Bug#10"),
            (std::vector<std::string>{"#7", "#8", "#10"}));

  // A text beyond what a cell takes is cut at a line and marked.
  ChangelogEntry big;
  big.header = "foo (9) unstable; urgency=low";
  big.body.assign(5000, "  * a line of some length, repeated many times");
  const ChangelogDigest cut = digestEntries({big});
  EXPECT_LE(cut.text.size(), kMaxSummaryBytes + 3);
  EXPECT_TRUE(cut.text.ends_with("\n…"));
}

}  // namespace
