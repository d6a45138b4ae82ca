#pragma once

#include <string>

#include "platform/xlsx/workbook.h"

// Rebuilds the change-reason sheet from the change sheet: one row per package
// added (then removed) in any architecture, with its versions and architectures.
// Reasons that reviewers wrote in column E are carried over to the row of the
// same kind and package.
void setPkgUpdateDesc(platform::xlsx::Workbook& workbook, bool withDetail, const std::string& xlsxName);
