/*
 * Opens or creates the workbook, rebuilds the sheets the image arguments select, and saves it.
 * Every image is checked to exist before the workbook is touched. A placeholder sheet keeps the
 * workbook non-empty while the chosen builder deletes and re-adds its sheets, and it is removed
 * just before the save.
 */
#include "imgdelta/gen_excel_report.h"

#include <cstdlib>
#include <iostream>

#include "imgdelta/arch_map.h"
#include "imgdelta/change_sheet.h"
#include "imgdelta/full_list_sheet.h"
#include "imgdelta/iso_file.h"
#include "imgdelta/iso_pkg_map.h"
#include "imgdelta/path_status.h"
#include "imgdelta/reason_sheet.h"
#include "imgdelta/same_source_sheet.h"
#include "imgdelta/settings.h"
#include "imgdelta/sheet_names.h"
#include "imgdelta/workbook_file.h"

int genExcelReport(const std::vector<std::string>& images) {
  for (const auto& image : images) {
    if (!pathExists(image)) {
      std::cout << image << " not exists." << std::flush;
      return 1;
    }
  }
  const char* nameValue = std::getenv("IMGDELTA_XLSX_NAME");
  // An unset variable is passed on as an empty string.
  const auto xlsxName = xlsxNameFor(nameValue != nullptr ? nameValue : "");
  auto opened = getOrCreateXls(xlsxName);
  auto& workbook = opened.workbook;
  // A workbook must keep at least one sheet while the others are rebuilt.
  if (!workbook.hasSheet(kPlaceholderSheet)) (void)workbook.addSheet(kPlaceholderSheet);
  const bool withDetail = settings().withDetail;

  if (images.empty()) {
    setPkgUpdateDesc(workbook, withDetail, xlsxName);
  } else if (images.size() == 2 && getIsoArch(images[0]) == getIsoArch(images[1])) {
    setPkgUpdate(workbook, images[0], images[1], withDetail);
  } else {
    std::map<std::string, std::string> imageByArch;
    // Keyed by architecture, so a repeated architecture keeps only its last image, and the size
    // check below catches that.
    for (const auto& image : images) imageByArch[getIsoArch(image)] = image;
    if (imageByArch.size() < images.size()) {
      std::cout << "[error]: 镜像列表中存在相同架构\n" << std::flush;
      return 1;
    }
    ArchMap archMap;
    // Blocks follow the map's sorted architecture order, not the argument order.
    for (const auto& [arch, image] : imageByArch) archMap[arch] = isoPkgMap(image);
    setPkgAll(workbook, archMap, withDetail);
    setPkgDiff(workbook, archMap);
  }

  workbook.deleteSheet(kPlaceholderSheet);
  return saveWorkbook(opened, xlsxName) ? 0 : 1;
}
