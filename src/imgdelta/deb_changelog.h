#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// What a binary package says of its changelog.
struct DebChangelog {
  // The changelogs' texts, a binNMU's own (changelog.Debian.<arch>.gz) before
  // its source's (changelog.Debian.gz, or changelog.gz for a native package).
  std::vector<std::string> texts;
  // Set instead when /usr/share/doc/<package> (or its changelog) is a link to
  // another package's documentation: that package's name.
  std::string linkedPackage;
};

// The most a compressed changelog file may take, and the most it may expand to.
inline constexpr std::size_t kMaxChangelogFile = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxChangelogText = 64 * 1024 * 1024;

// Unpacks the .deb with dpkg-deb into a private directory beside it and reads
// the Debian changelog of package from /usr/share/doc/<package>: only regular
// files, links resolved inside the unpacked tree, every read bounded. The error
// says why there is none (the package cannot be unpacked, holds no changelog,
// or one that cannot be decompressed).
platform::Result<DebChangelog> readDebChangelog(const std::string& debPath, const std::string& package,
                                                const std::string& scratchDir);
