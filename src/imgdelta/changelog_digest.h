#pragma once

#include <string>
#include <vector>

#include "imgdelta/debian_changelog.h"

// What a reviewer needs from the changelog entries between two versions.
struct ChangelogDigest {
  std::size_t entryCount = 0;
  std::string urgency;  // the highest urgency of the entries (low < medium < high < emergency < critical)
  std::vector<std::string> distributions;  // in the order they first appear
  std::vector<std::string> cves;           // "CVE-YYYY-NNNN…", each once, by year and number
  std::vector<std::string> bugs;           // "#N" (Closes:) and "LP: #N", each once, by number
  std::string text;                        // the entries' headers and bodies, cut to fit a cell
};

// The most text a summary holds: a spreadsheet cell takes 32,767 characters.
inline constexpr std::size_t kMaxSummaryBytes = 32000;

// Returns the CVE identifiers a text names ("CVE-", four digits, "-", four or
// more digits), each once, ordered by year and number.
std::vector<std::string> findCveIds(std::string_view text);

// Returns the bugs a text closes: "Closes: #1, #2" (Debian's form, "bug" and
// "#" optional, any case) as "#N", and "LP: #N" (Launchpad) as "LP: #N".
std::vector<std::string> findClosedBugs(std::string_view text);

// Gathers count, highest urgency, distributions, CVEs, closed bugs and text of
// the entries.
ChangelogDigest digestEntries(const std::vector<ChangelogEntry>& entries);
