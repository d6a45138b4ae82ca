#pragma once

#include <map>
#include <string>
#include <vector>

#include "imgdelta/iso_file.h"
#include "imgdelta/pkg_diff.h"
#include "imgdelta/rename_pairs.h"
#include "imgdelta/settings.h"
#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// Writes an architecture's changes into its block of the change sheet: the block
// whose row 2 names the architecture, else the first free one, else a new one
// after the last. Rows go by kind (Add, Delete, Downgrade, Upgrade), each with the
// remark given for its package name in the last column; rows left from a longer
// earlier list are blanked. When the block must change width the sheet is laid
// out again. Returns the block's index; the error names the change sheet when it
// cannot be read.
[[nodiscard]] platform::Result<int> writeChangeBlock(platform::xlsx::Workbook& workbook, const std::string& arch,
                                                     const ChangeMap& changes, bool withDetail,
                                                     const std::map<std::string, std::string>& remarks = {});

// Returns the remarks of the change rows of renamed packages, by package name:
// the deleted name points to its new name and the added one to its old name.
std::map<std::string, std::string> renameRemarks(const std::vector<RenamePair>& pairs);

// Diffs two images of one architecture (the old image's) and writes the changes
// into that architecture's block of the change sheet, and its renamed packages
// into the rename sheet (with detail, or when that sheet exists). Prints why and returns
// false, with nothing written, when either image or the change sheet cannot be
// read (then nothing may be saved).
bool writeChangeSheet(platform::xlsx::Workbook& workbook, const IsoImage& oldImage, const IsoImage& newImage,
                      const Settings& settings);
