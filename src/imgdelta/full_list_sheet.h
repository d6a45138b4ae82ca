#pragma once

#include "imgdelta/pkg_info.h"
#include "platform/xlsx/workbook.h"

// Rebuilds the full-list sheet: one block of columns per architecture with its
// packages and versions (and, with detail, sources and sizes).
void setPkgAll(platform::xlsx::Workbook& workbook, const ArchMap& archMap, bool withDetail);
