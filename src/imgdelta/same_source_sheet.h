#pragma once

#include <map>
#include <string>
#include <vector>

#include "imgdelta/pkg_info.h"
#include "platform/xlsx/workbook.h"

// Returns the remarks of a package for the same-source sheet, joined with "|":
// "版本不唯一" when its versions differ, then the first of "内核" (a kernel
// package), "架构专有" (in one image only, whose architecture its name contains)
// and "架构不全" (missing from some image).
std::string sameSourceRemarks(const std::string& name, const std::map<std::string, std::string>& versionsByArch,
                              std::size_t archCount);

// Rebuilds the same-source sheet: one row per package name with its source
// names, its version in each architecture's image and its remarks.
void writeSameSourceSheet(platform::xlsx::Workbook& workbook, const ArchMap& archMap);
