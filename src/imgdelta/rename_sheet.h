#pragma once

#include <string>
#include <utility>
#include <vector>

#include "imgdelta/rename_pairs.h"
#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// Writes an architecture's rename pairs into its block of the rename sheet (seven
// columns: old name, old version, new name, new version, source, link, version
// change): the block whose row 2 names the architecture, else the first free one.
// Rows left from a longer earlier list are blanked. The error names the sheet
// when it cannot be read.
[[nodiscard]] platform::Result<void> writeRenameBlock(platform::xlsx::Workbook& workbook, const std::string& arch,
                                                      const std::vector<RenamePair>& pairs);

// Reads the pairs of every block of the rename sheet back, by architecture in
// block order, up to the first block without an architecture; none without the sheet.
[[nodiscard]] platform::Result<std::vector<std::pair<std::string, std::vector<RenamePair>>>> readRenameBlocks(
    platform::xlsx::Workbook& workbook);
