#pragma once

#include <string>
#include <string_view>

namespace platform {

// Returns the system's words for a full disk (ENOSPC) as the C library gives
// them in English: "No space left on device".
std::string noSpaceText();

// Tells whether a tool that failed writing into directory failed for want of
// disk space, and returns why: the first line of its diagnostics holding the
// system's words for ENOSPC, in English or in the language of the user's
// locale (as tar, dpkg-deb and apt's downloads print them), or apt's refusal
// to fetch into a directory short of free space; else, when the file system
// of directory has no block or no inode left that this process may take,
// noSpaceText(). Empty when neither says so.
std::string fullDiskReason(std::string_view diagnostics, const std::string& directory);

}  // namespace platform
