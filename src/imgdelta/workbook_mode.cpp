#include "imgdelta/workbook_mode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>

#include "imgdelta/change_sheet.h"
#include "imgdelta/full_list_sheet.h"
#include "imgdelta/iso_file.h"
#include "imgdelta/iso_pkg_map.h"
#include "imgdelta/reason_sheet.h"
#include "imgdelta/same_source_sheet.h"
#include "imgdelta/sheet_layout.h"
#include "platform/file_util.h"
#include "platform/xlsx/workbook.h"

namespace {

// The workbook of a run and what became of the file it came from.
struct OpenedWorkbook {
  platform::xlsx::Workbook workbook;
  // Set when a file existed but could not be opened: why, for the backup warning.
  std::optional<std::string> unreadableReason;
};

// Opens the workbook file, or starts a new empty workbook when it cannot be
// opened. A file refused as unsafe to read (not a regular file, a zip bomb) is
// an error: it is no damaged workbook to set aside and replace.
platform::Result<OpenedWorkbook> getOrCreateXls(const std::string& xlsxName) {
  auto opened = platform::xlsx::Workbook::open(xlsxName);
  if (opened) {
    return OpenedWorkbook{std::move(*opened), std::nullopt};
  }
  if (opened.error().refused) {
    return tl::unexpected(opened.error());
  }
  std::optional<std::string> reason;
  if (pathExists(xlsxName)) {
    reason = opened.error().message;
  }
  return OpenedWorkbook{platform::xlsx::Workbook::create(), reason};
}

// Saves the workbook under its name, first keeping an unreadable earlier file as
// name.bak (with a warning line). Prints the failure line and returns false on error.
bool saveWorkbook(OpenedWorkbook& opened, const std::string& xlsxName) {
  if (opened.unreadableReason) {
    // The fresh workbook would replace what reviewers may still need. A link
    // stays in place: its target is kept, and the save writes a new target.
    const std::string stored = platform::followLinks(xlsxName).value_or(xlsxName);
    auto backup = stored + ".bak";
    if (std::rename(stored.c_str(), backup.c_str()) == 0) {
      std::cout << "warning: " << xlsxName << " could not be opened (" << *opened.unreadableReason << "), kept as "
                << backup << "\n";
    } else {
      std::cout << "save " << xlsxName << " failed. e: cannot keep the unreadable workbook as " << backup << ": "
                << std::strerror(errno) << "\n"
                << std::flush;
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

// Rebuilds the sheets that set every architecture side by side; false after the
// error line when two images share an architecture or one cannot be read.
bool setAllArchitectures(platform::xlsx::Workbook& workbook, const std::vector<IsoImage>& images,
                         const Settings& settings) {
  std::map<std::string, const IsoImage*> imageByArch;
  for (const auto& image : images) {
    imageByArch[image.arch] = &image;
  }
  if (imageByArch.size() < images.size()) {
    std::cout << "[error]: 镜像列表中存在相同架构\n" << std::flush;
    return false;
  }
  ArchMap archMap;
  for (const auto& [arch, image] : imageByArch) {
    auto map = isoPkgMap(*image, settings);
    if (!map) {
      reportUnreadableImage(map.error());
      return false;
    }
    archMap[arch] = std::move(*map);
  }
  setPkgAll(workbook, archMap, settings.withDetail);
  writeSameSourceSheet(workbook, archMap);
  return true;
}

}  // namespace

int runWorkbookMode(const std::vector<std::string>& paths, const Settings& settings) {
  for (const auto& path : paths) {
    if (!pathExists(path)) {
      std::cout << path << " not exists." << std::flush;
      return 1;
    }
  }
  auto opened = getOrCreateXls(settings.xlsxName);
  if (!opened) {
    std::cout << "open " << settings.xlsxName << " failed. e: " << opened.error().message << "\n" << std::flush;
    return 1;
  }
  auto& workbook = opened->workbook;
  // A workbook must keep at least one sheet while the others are rebuilt.
  if (!workbook.hasSheet(kPlaceholderSheet)) {
    (void)workbook.addSheet(kPlaceholderSheet);
  }

  // Every image's architecture is read once, here, and travels with its path.
  std::vector<IsoImage> images;
  for (const auto& path : paths) {
    auto image = readIsoImage(path);
    if (!image) {
      reportUnreadableImage(image.error());
      return 1;
    }
    images.push_back(std::move(*image));
  }
  if (images.empty()) {
    if (auto built = writeReasonSheet(workbook, settings.xlsxName); !built) {
      reportUnreadableSheet(built.error(), settings.xlsxName);
      return 1;
    }
  } else if (images.size() == 2 && images[0].arch == images[1].arch) {
    if (!writeChangeSheet(workbook, images[0], images[1], settings)) {
      return 1;
    }
  } else if (!setAllArchitectures(workbook, images, settings)) {
    return 1;
  }

  workbook.deleteSheet(kPlaceholderSheet);
  return saveWorkbook(*opened, settings.xlsxName) ? 0 : 1;
}
