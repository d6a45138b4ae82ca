/*
 * Derives the workbook file name, opens an existing workbook or starts a new one, and saves it.
 * getOrCreateXls records why an existing file could not be read, and saveWorkbook needs that
 * record on the same OpenedWorkbook to move the old file to name.bak before writing.
 */
#include "imgdelta/workbook_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "imgdelta/path_status.h"

namespace {
const std::string kExtension = ".xlsx";
}

std::string xlsxNameFor(const std::string& value) {
  if (value.empty()) return "镜像预装包报告.xlsx";
  // Example: "r.xlsx" (6 bytes) is kept as it is, while ".xlsx" alone is not longer than the
  // extension and becomes ".xlsx.xlsx".
  if (value.size() > kExtension.size() && value.compare(value.size() - kExtension.size(), kExtension.size(), kExtension) == 0) {
    return value;
  }
  return value + kExtension;
}

OpenedWorkbook getOrCreateXls(const std::string& xlsxName) {
  auto opened = platform::xlsx::Workbook::open(xlsxName);
  if (opened) return {std::move(*opened), std::nullopt};
  std::optional<std::string> reason;
  // A missing file leaves the reason empty, so the save backs nothing up.
  if (pathExists(xlsxName)) reason = opened.error().message;
  return {platform::xlsx::Workbook::create(), reason};
}

bool saveWorkbook(OpenedWorkbook& opened, const std::string& xlsxName) {
  if (opened.unreadableReason) {
    // The fresh workbook would replace what reviewers may still need.
    auto backup = xlsxName + ".bak";
    // A failed rename returns before the save, so the unreadable file is not overwritten.
    if (std::rename(xlsxName.c_str(), backup.c_str()) == 0) {
      std::cout << "warning: " << xlsxName << " could not be opened (" << *opened.unreadableReason
                << "), kept as " << backup << "\n";
    } else {
      std::cout << "save " << xlsxName << " failed. e: cannot keep the unreadable workbook as " << backup << ": "
                << std::strerror(errno) << "\n" << std::flush;
      return false;
    }
  }
  auto saved = opened.workbook.save(xlsxName);
  if (!saved) {
    std::cout << "save " << xlsxName << " failed. e: " << saved.error().message << "\n" << std::flush;
    return false;
  }
  std::cout << std::flush;
  return true;
}
