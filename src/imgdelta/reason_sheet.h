#pragma once

#include <string>

#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// Marks, in the architecture column of the reason sheet, a row kept for a
// reviewer's reason whose change the change sheet no longer lists.
inline constexpr const char* kNoLongerListed = "已不在变动列表中";

// The change kind of the reason sheet's rows of renamed packages.
inline constexpr const char* kRenameKind = "Rename";

// Rebuilds the change-reason sheet from the change sheet and the rename sheet:
// one row per package added (then removed) in any architecture, with its versions
// and architectures, then one row per rename ("old -> new"), whose two packages
// then have no Add or Delete row for the architectures where they pair.
// Every reason reviewers wrote in column E, on any row, is kept: on the row of the
// same kind and package, on the rename row of a package's addition or removal
// that is now paired, or, when the change is no longer listed, on a row of its
// own after them, marked kNoLongerListed. The width of each change block is read
// from its own headers. The error names the sheet (change or reason sheet) that
// cannot be read; the workbook is then left as it was.
[[nodiscard]] platform::Result<void> writeReasonSheet(platform::xlsx::Workbook& workbook, const std::string& xlsxName);
