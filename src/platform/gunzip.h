#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// Decompresses gzip data (one member or several, as gzip writes them) in
// memory. Fails when the data is not gzip, is cut short or corrupt, or would
// expand to more than limit bytes, so a small hostile file cannot exhaust memory.
[[nodiscard]] Result<std::string> gunzip(std::string_view data, std::size_t limit);

}  // namespace platform
