#pragma once

#include <optional>
#include <string>

#include "platform/xlsx/workbook.h"

// Returns the workbook file name for a value of IMGDELTA_XLSX_NAME: the default
// "镜像预装包报告.xlsx" when empty, the value itself when longer than five bytes
// and ending in ".xlsx", otherwise the value followed by ".xlsx".
std::string xlsxNameFor(const std::string& value);

// The workbook of a run and what became of the file it came from.
struct OpenedWorkbook {
  platform::xlsx::Workbook workbook;
  // Set when a file existed but could not be opened: why, for the backup warning.
  std::optional<std::string> unreadableReason;
};

// Opens the workbook file, or starts a new empty workbook when it cannot be opened.
OpenedWorkbook getOrCreateXls(const std::string& xlsxName);

// Saves the workbook under its name, first keeping an unreadable earlier file as
// name.bak (with a warning line). Prints the failure line and returns false on error.
bool saveWorkbook(OpenedWorkbook& opened, const std::string& xlsxName);
