#pragma once

#include <string>

#include "platform/xlsx/workbook.h"

// Registers the style of title, architecture and header cells: a solid FF7F24
// fill and centred text; returns its index.
int createSheetStyle(platform::xlsx::Workbook& workbook);

// Writes text into firstCell, merges firstCell to lastCell when they differ, and
// applies the style to the whole range.
void setCellTitle(platform::xlsx::Workbook& workbook, const std::string& sheet, const std::string& firstCell,
                  const std::string& lastCell, const std::string& text, int style);

// Returns the cell name of a zero-based column index and a one-based row.
std::string cellAt(int column, int row);
