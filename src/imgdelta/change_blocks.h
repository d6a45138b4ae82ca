#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// One architecture's block of columns in the change sheet, as it stands.
struct ChangeBlock {
  int first = 0;     // zero-based index of its first column
  int width = 0;     // 4, or 6 with detail; 3 or 5 when written before the remarks column
  std::string arch;  // row 2 of its first column; empty for a free block
};

// Returns the header texts of a change block: kind, name, version, with detail
// source and size change, and the remarks.
std::vector<std::string> changeBlockHeaders(bool withDetail);

// Reads the blocks of the change sheet from left to right. A block starts where
// row 3 holds "变更类型" and is as wide as its headers say. Runs with another
// detail setting once put blocks at multiples of their own width, so a block may
// follow the one before it after a few empty columns.
[[nodiscard]] platform::Result<std::vector<ChangeBlock>> readChangeBlocks(platform::xlsx::Workbook& workbook);
