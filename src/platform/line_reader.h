#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// Calls onLine with every line-feed-terminated line of path (without its line
// feed), reading chunkBytes at a time, so a file of any size needs no more
// memory than its longest line and one chunk. The piece after the last line
// feed is not a line; a read error after opening ends the reading with the
// lines read so far. Returns the number of lines; fails, naming path, only
// when it cannot be opened.
[[nodiscard]] Result<std::size_t> forEachLine(const std::string& path,
                                              const std::function<void(std::string_view)>& onLine,
                                              std::size_t chunkBytes = 64 * 1024);

}  // namespace platform
