#pragma once

#include <string>
#include <vector>

#include "pkgledger/source_info.h"
#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// Returns a list as one cell text: "[", the items separated by blanks, "]".
std::string listCellText(const std::vector<std::string>& items);

// Builds a workbook whose only sheet, "Sheet1", holds record n in row n,
// columns A to J in field order; no header row, no styles.
platform::Result<platform::xlsx::Workbook> buildWorkbook(const std::vector<sourceInfo>& records);
