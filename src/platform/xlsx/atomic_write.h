#pragma once

#include <sys/types.h>

#include <string>

#include "platform/result.h"

namespace platform::xlsx {

// Writes content to a temporary file in path's directory and renames it over path,
// so a failed write leaves the earlier file as it was. A new file gets
// newFileMode & ~umask; a replaced one keeps its permission bits.
// The error names the path and the system's reason.
Result<void> writeFileReplacing(const std::string& path, const std::string& content, mode_t newFileMode);

}  // namespace platform::xlsx
