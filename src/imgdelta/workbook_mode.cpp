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
// name.bak (with a warning line).
Outcome<void> saveWorkbook(OpenedWorkbook& opened, const std::string& xlsxName) {
  if (opened.unreadableReason) {
    // The fresh workbook would replace what reviewers may still need. A link
    // stays in place: its target is kept, and the save writes a new target.
    const std::string stored = platform::followLinks(xlsxName).value_or(xlsxName);
    auto backup = stored + ".bak";
    if (std::rename(stored.c_str(), backup.c_str()) != 0) {
      const int reason = errno;
      return stopWith("save " + xlsxName + " failed. e: cannot keep the unreadable workbook as " + backup + ": " +
                      std::strerror(reason) + "\n");
    }
    std::cout << "warning: " << xlsxName << " could not be opened (" << *opened.unreadableReason << "), kept as "
              << backup << "\n";
  }
  if (auto saved = opened.workbook.save(xlsxName); !saved) {
    return stopWith("save " + xlsxName + " failed. e: " + saved.error().message + "\n");
  }
  return {};
}

// Rebuilds the sheets that set every architecture side by side; stops the run
// when two images share an architecture or one cannot be read.
Outcome<void> setAllArchitectures(platform::xlsx::Workbook& workbook, const std::vector<IsoImage>& images,
                                  const Settings& settings) {
  std::map<std::string, const IsoImage*> imageByArch;
  for (const auto& image : images) {
    imageByArch[image.arch] = &image;
  }
  if (imageByArch.size() < images.size()) {
    return stopWith("[error]: 镜像列表中存在相同架构\n");
  }
  ArchMap archMap;
  for (const auto& [arch, image] : imageByArch) {
    auto map = isoPkgMap(*image, settings);
    if (!map) {
      return unreadableImage(map.error());
    }
    archMap[arch] = std::move(*map);
  }
  setPkgAll(workbook, archMap, settings.withDetail);
  writeSameSourceSheet(workbook, archMap);
  return {};
}

}  // namespace

Outcome<void> runWorkbookMode(const std::vector<std::string>& paths, const Settings& settings) {
  for (const auto& path : paths) {
    if (!pathExists(path)) {
      // Without a line feed, as this line has always been.
      return stopWith(path + " not exists.");
    }
  }
  auto opened = getOrCreateXls(settings.xlsxName);
  if (!opened) {
    return stopWith("open " + settings.xlsxName + " failed. e: " + opened.error().message + "\n");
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
      return unreadableImage(image.error());
    }
    images.push_back(std::move(*image));
  }
  if (images.empty()) {
    if (auto built = writeReasonSheet(workbook, settings.xlsxName); !built) {
      return unreadableSheet(built.error(), settings.xlsxName);
    }
  } else if (images.size() == 2 && images[0].arch == images[1].arch) {
    if (auto written = writeChangeSheet(workbook, images[0], images[1], settings); !written) {
      return written;
    }
  } else if (auto written = setAllArchitectures(workbook, images, settings); !written) {
    return written;
  }

  workbook.deleteSheet(kPlaceholderSheet);
  return saveWorkbook(*opened, settings.xlsxName);
}
