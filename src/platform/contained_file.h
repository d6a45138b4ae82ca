#pragma once

#include <cstddef>
#include <string>

#include "platform/result.h"

namespace platform {

// Reading files that others made (unpacked packages, mounted images, files a
// user names) without letting them hang, exhaust memory or reach the host.

// Resolves relativePath inside the tree at root, following symbolic links
// within the tree only: an absolute target is taken from the root, a relative
// one from the link's directory, chains at most 40 deep. Returns root + "/" +
// the resolved path, which holds no link; fails when the path leaves the tree,
// dangles or loops.
[[nodiscard]] Result<std::string> resolveInTree(const std::string& root, const std::string& relativePath);

// Reads a whole regular file of at most limit bytes. Anything else (a FIFO, a
// device, a directory, a larger file) is refused without blocking, with an
// error naming the path and why.
[[nodiscard]] Result<std::string> readRegularFile(const std::string& path, std::size_t limit);

// Reads the first count bytes of a regular file (fewer when it is shorter),
// with readRegularFile's refusals; enough to tell a file's kind by its magic.
[[nodiscard]] Result<std::string> readRegularFileStart(const std::string& path, std::size_t count);

// Reads relativePath of the tree at root as resolveInTree finds it, with
// readRegularFile's checks.
[[nodiscard]] Result<std::string> readRegularFileInTree(const std::string& root, const std::string& relativePath,
                                                        std::size_t limit);

}  // namespace platform
