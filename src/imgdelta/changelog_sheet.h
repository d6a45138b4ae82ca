#pragma once

#include <string>
#include <vector>

#include "imgdelta/changelog_report.h"
#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// Returns the sheet rows of a changelog row: source, old version, new version,
// number of entries, highest urgency, CVE identifiers, closed bugs and the
// entries' text (for a row without entries: the counts empty and why in the
// text; for incomplete entries, what is missing on the text's first line). A
// text taller than one row can show goes on in further rows that repeat the
// source and versions only.
std::vector<std::vector<std::string>> changelogRows(const ChangelogRow& row);

// Writes an architecture's changelog rows into its block of the sheet
// 变更日志 (eight columns), laid out like the change sheets. The error names
// the sheet when it cannot be read.
[[nodiscard]] platform::Result<void> writeChangelogBlock(platform::xlsx::Workbook& workbook, const std::string& arch,
                                                         const std::vector<ChangelogRow>& rows);
