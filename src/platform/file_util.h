#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// Writes all of text to fd, retrying after interruptions; false (errno set) on error.
bool writeToDescriptor(int fd, std::string_view text);

// Reads a whole file; the error names the path and the system's reason.
[[nodiscard]] Result<std::string> readWholeFile(const std::string& path);

// Returns path made absolute against the current directory (unchanged when it
// already is absolute, or when the current directory cannot be read).
std::string absolutePath(const std::string& path);

// Follows path while it names a symbolic link and returns the path of the final
// target, which need not exist (path itself when it is no link). Fails on a loop
// or a link that cannot be read.
[[nodiscard]] Result<std::string> followLinks(const std::string& path);

// Writes a whole file safely: the content goes to a temporary file beside the
// final target (a symbolic link is followed, so the link keeps working), which
// is then renamed over that target; an interrupted or failed write leaves the
// earlier file intact, and an interruption removes the temporary file. A new
// file gets mode & ~umask; an existing one keeps its permission bits.
[[nodiscard]] Result<void> writeFileAtomically(const std::string& path, const std::string& content, mode_t mode);

// Renames a file that was written beside its final path into place, keeping
// the permission bits of the file it replaces, or giving mode & ~umask to a new one.
[[nodiscard]] Result<void> commitTemporaryFile(const std::string& temporaryPath, const std::string& path, mode_t mode);

// Lists the names in a directory ("." and ".." left out) sorted in byte order;
// the error ("open PATH: reason" or "read PATH: reason") names the directory.
[[nodiscard]] Result<std::vector<std::string>> listDirectory(const std::string& path);

// Tells whether path is a directory itself; a symbolic link, even to one, is not.
bool isRealDirectory(const std::string& path);

// Makes a directory and any missing parents (mode 0777 less the umask), as
// mkdir -p does; one that exists already is fine. The error names the part that failed.
[[nodiscard]] Result<void> makeDirectories(const std::string& path);

// Removes a file or a whole directory tree, best effort: symbolic links are
// removed, never followed, and an entry that cannot go does not stop the rest.
void removeTree(const std::string& path);

}  // namespace platform
