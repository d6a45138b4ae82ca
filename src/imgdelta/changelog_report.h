#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "imgdelta/changelog_digest.h"
#include "imgdelta/iso_file.h"
#include "imgdelta/pkg_diff.h"
#include "imgdelta/pkg_info.h"
#include "imgdelta/rename_pairs.h"
#include "imgdelta/settings.h"

// The changelog entries of one source package between two versions of an image pair.
struct ChangelogRow {
  std::string source;
  std::string oldVersion;
  std::string newVersion;
  std::vector<std::string> packages;      // the changed (or renamed, old and new) binaries that share these entries
  std::optional<ChangelogDigest> digest;  // nothing when no changelog could be had
  std::string problem;                    // why not, or what is missing from the entries; empty when whole
};

// Returns the directory of downloaded packages kept between runs:
// ".imgdelta-cache" beside the workbook.
std::string changelogCacheDir(const std::string& xlsxName);

// Reads, for every upgraded, downgraded or renamed package of a diff, the new
// version's changelog entries newer than the old version: one row per source
// package and version pair (a renamed package's lower bound is the old
// package's version), sorted by source and versions. The .debs come from the
// cache, the new image's pool/ or the package tool, all of a round in one tool
// run; a package whose documentation links to another's is followed to that
// package in the new image (or of the same version).
std::vector<ChangelogRow> gatherChangelogs(const ChangeMap& changes, const std::vector<RenamePair>& renames,
                                           const PkgMap& oldMap, const PkgMap& newMap, const IsoImage& newImage,
                                           const Settings& settings);

// Returns the remark "CVE:N个" for every package of a row whose entries name
// N > 0 CVE identifiers, by package name.
std::map<std::string, std::string> cveRemarks(const std::vector<ChangelogRow>& rows);

// Returns the console line of a row: "Changelog source old -> new entries CVEs",
// with "- -" and the problem when there are no entries, and the problem after
// the counts when the entries are incomplete.
std::string changelogLine(const ChangelogRow& row);
