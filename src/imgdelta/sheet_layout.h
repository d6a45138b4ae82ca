#pragma once

#include <string>

#include "platform/xlsx/workbook.h"

// Names of the sheets that imgdelta writes in its workbook.
inline constexpr const char* kFullListSheet = "软件包预装列表";
inline constexpr const char* kChangeSheet = "软件包变动列表";
inline constexpr const char* kSameSourceSheet = "软件包同源异构列表";
// Sheet names may not hold "/", so the sheet uses the fullwidth solidus; its title keeps "/".
inline constexpr const char* kReasonSheet = "新增／删除软件原因备注";
inline constexpr const char* kReasonTitle = "新增/删除软件原因备注";
inline constexpr const char* kPlaceholderSheet = "Sheet1";
inline constexpr const char* kRenameSheet = "重命名软件包";
inline constexpr const char* kChangelogSheet = "变更日志";

// Registers the style of title, architecture and header cells: a solid FF7F24
// fill and centred text; returns its index.
int createSheetStyle(platform::xlsx::Workbook& workbook);

// Writes text into firstCell, merges firstCell to lastCell when they differ, and
// applies the style to the whole range.
void setCellTitle(platform::xlsx::Workbook& workbook, const std::string& sheet, const std::string& firstCell,
                  const std::string& lastCell, const std::string& text, int style);

// Returns the cell name of a zero-based column index and a one-based row.
std::string cellAt(int column, int row);

// Returns the error "cannot read sheet NAME: why" for an error of the workbook layer
// on that sheet.
platform::Error sheetReadError(const std::string& sheet, const platform::Error& error);

// Prints that a sheet cannot be read and that the workbook is left as it was.
void reportUnreadableSheet(const platform::Error& error, const std::string& xlsxName);

// Reads the text of a cell given by zero-based column and one-based row; empty
// text for an empty cell. The error is sheetReadError's.
[[nodiscard]] platform::Result<std::string> readCell(platform::xlsx::Workbook& workbook, const std::string& sheet,
                                                     int column, int row);
