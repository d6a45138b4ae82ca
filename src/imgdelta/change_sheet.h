#pragma once

#include <string>

#include "imgdelta/iso_file.h"
#include "imgdelta/pkg_diff.h"
#include "imgdelta/settings.h"
#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// Writes an architecture's changes into its block of the change sheet: the block
// whose row 2 names the architecture, else the first free one. Rows go by kind
// (Add, Delete, Downgrade, Upgrade); rows left from a longer earlier list are blanked.
// Returns the block's index; the error names the change sheet when it cannot be read.
platform::Result<int> writeChangeBlock(platform::xlsx::Workbook& workbook, const std::string& arch, ChangeMap changes,
                                       bool withDetail);

// Diffs two images of one architecture (the old image's) and writes the changes
// into that architecture's block of the change sheet. Prints why and returns
// false, with nothing written, when either image or the change sheet cannot be
// read (then nothing may be saved).
bool setPkgUpdate(platform::xlsx::Workbook& workbook, const IsoImage& oldImage, const IsoImage& newImage, const Settings& settings);
