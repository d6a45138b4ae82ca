#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One entry of a Debian changelog: the header line
// "source (version) distributions; urgency=...", its body, and the
// " -- maintainer  date" trailer.
struct ChangelogEntry {
  std::string source;
  std::string version;
  std::vector<std::string> distributions;
  std::string urgency;            // the urgency's first word in lower case; empty when the header has none
  std::string header;             // the header line, trailing blanks removed
  std::vector<std::string> body;  // lines between header and trailer, blank lines at both ends dropped
  std::string trailer;            // empty when the entry has none
};

// Calls onEntry with each entry of a changelog's text, in file order, until it
// returns false or the text ends. Reading ends at the "Local variables:" or
// "Old Changelog:" tail that some changelogs keep; lines outside entries are
// skipped, a header without a trailer ends where the next header starts, and
// at most maxEntries entries are read. Returns the number of entries read.
std::size_t forEachChangelogEntry(std::string_view text, const std::function<bool(ChangelogEntry&&)>& onEntry,
                                  std::size_t maxEntries = 100000);

// The entries of a changelog newer than an old version.
struct ChangelogSlice {
  std::vector<ChangelogEntry> entries;
  bool reachedOld = false;  // an entry at or below the old version was found, so the slice is whole
  bool anyEntry = false;    // the texts held at least one entry: they are Debian changelogs
};

// Reads the texts one after another (a binNMU's own changelog before its
// source's) and keeps their entries, in order, until the first whose version
// is not newer than oldVersion in dpkg's ordering, as apt-listchanges does.
// A binary package may carry an epoch its source lacks (bsdutils 1:2.41-5 of
// util-linux 2.41-5): when newVersion has an epoch, the newest entry none and
// oldVersion the same epoch as newVersion, oldVersion is compared without it.
// Entries whose version dpkg cannot read are passed over.
ChangelogSlice entriesNewerThan(const std::vector<std::string_view>& texts, const std::string& oldVersion,
                                const std::string& newVersion);
