#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// Writes one architecture's block into a sheet of blocks of one width (the
// number of headers), creating the sheet when missing: the block whose row 2
// names the architecture, else the first free one. A new block gets its
// architecture merged over row 2 and its headers in row 3; its rows start at
// row 4 and rows left from a longer earlier list are cleared. The title in A1
// is merged to the block's last column. The error names the sheet when it
// cannot be read.
platform::Result<void> writeArchBlock(platform::xlsx::Workbook& workbook, const std::string& sheet,
                                      const std::string& arch, const std::vector<std::string>& headers,
                                      const std::vector<std::vector<std::string>>& rows);
