#pragma once

#include <string>

#include "imgdelta/pkg_diff.h"
#include "platform/xlsx/workbook.h"

// Writes an architecture's changes into its block of the change sheet: the block
// whose row 2 names the architecture, else the first free one. Rows go by kind
// (Add, Delete, Downgrade, Upgrade); rows left from a longer earlier list are blanked.
// Returns the block's index.
int writeChangeBlock(platform::xlsx::Workbook& workbook, const std::string& arch, ChangeMap changes, bool withDetail);

// Diffs two images of one architecture and writes the changes into that
// architecture's block of the change sheet.
void setPkgUpdate(platform::xlsx::Workbook& workbook, const std::string& oldImage, const std::string& newImage,
                  bool withDetail);
