/*
 * Prints the console output of the two image modes: one image gives its package list, two images
 * give their diff lines, followed by rename and changelog lines when those settings are on. Each
 * mode first checks that the image paths exist and then builds package maps through packageMap. On
 * any failure it prints the reason and returns 1. Otherwise it writes the whole text to standard
 * output in one go and returns 0.
 */
#include "imgdelta/console_modes.h"

#include <iostream>

#include "imgdelta/changelog_report.h"
#include "imgdelta/iso_file.h"
#include "imgdelta/iso_pkg_map.h"
#include "imgdelta/pkg_diff.h"
#include "imgdelta/rename_pairs.h"

namespace {

// Prints the missing path and returns true, so the caller stops before trying to read an image
// that is not there.
bool reportMissing(const std::string& image) {
  if (pathExists(image)) {
    return false;
  }
  std::cout << image << " not exists.\n" << std::flush;
  return true;
}

// With changelogs on, the image is opened with readIsoImage so that the same IsoImage can later be
// handed to gatherChangelogs; otherwise imageForPkgMap opens it.
platform::Result<IsoImage> imageFor(const std::string& path, const Settings& settings) {
  // The changelogs of a diff are fetched for the new image's architecture.
  return settings.changelog ? readIsoImage(path) : imageForPkgMap(path, settings);
}

// Passes an image read error on as the map's error, so one check after this call covers both
// opening and mapping.
platform::Result<PkgMap> packageMap(const platform::Result<IsoImage>& image, const Settings& settings) {
  if (!image) {
    return tl::unexpected(image.error());
  }
  return isoPkgMap(*image, settings);
}

std::string helpText() {
  return "预装列表检查工具:\n"
         "    [ENV] imgdelta <ISO_FILE> ... [xlsx]\n"
         "\n环境变量:\n"
         "    IMGDELTA_XLSX_NAME=[xlsx_name]               \t xlsx报告名称                                             "
         "  "
         "\t default=镜像预装包报告\n"
         "    IMGDELTA_APT_TOOL=[NULL|apt|apt-cache|other] \t "
         "指定apt工具,用于获取源码包和被依赖关系($IMGDELTA_APT_TOOL show) "
         "\t default=NULL\n"
         "    IMGDELTA_AS_ROOT=[true|false]                \t 通过/var/lib/dpkg/status解析预装列表,需要sudo权限        "
         "     "
         "\t default=false\n"
         "    IMGDELTA_PASSWORD=[NULL|sudo_password]       \t sudo密码                                                 "
         "  "
         "\t default=NULL\n"
         "    IMGDELTA_SHOW_RENAME=[true|false]            \t 两个镜像对比时追加输出重命名软件包(Rename行)             "
         "  "
         "\t default=false\n"
         "    IMGDELTA_CHANGELOG=[true|false]              \t "
         "两个镜像对比时读取升级软件包的变更日志(Changelog行,变更日志表)   "
         "\t default=false\n"
         "\n参数:\n"
         "    imgdelta                            \t\t# 打印帮助文档\n"
         "    imgdelta ISOA.iso                   \t\t# 输出镜像中预装列表列表\n"
         "    imgdelta ISOA.iso ISOB.iso          \t\t# 输出同架构两个镜像预装列表变更情况\n"
         "    imgdelta ISOA.iso ISOB.iso xlsx     \t\t# 输出同架构两个镜像预装列表变更情况到xlsx列表\n"
         "    imgdelta xlsx                       \t\t# 读取xlsx列表中预装列表变更情况, 汇总输出 "
         "新增/删除预装变动原因备注表 到xlsx列表\n"
         "    imgdelta ISOA.iso ISOB.iso ... xlsx \t\t# 输出不同架构的多个镜像预装列表、同源异构结果到xlsx列表\n"
         "\n";
}

}  // namespace

void manPage() { std::cout << helpText() << std::flush; }

int showIsoPkgList(const std::string& image, const Settings& settings) {
  if (reportMissing(image)) {
    return 1;
  }
  // The list mode never reads changelogs, so it opens the image through imageForPkgMap whatever
  // the settings say.
  auto map = packageMap(imageForPkgMap(image, settings), settings);
  if (!map) {
    reportUnreadableImage(map.error());
    return 1;
  }
  // The text is built whole and printed once, so nothing is printed when a step above fails.
  std::string out;
  for (const auto& [name, info] : *map) {
    out += name + "\t" + info.version + "\t" + info.source + "\t" + info.install_size + "\n";
  }
  std::cout << out << std::flush;
  return 0;
}

int showIsoPkgDiff(const std::string& oldImage, const std::string& newImage, const Settings& settings) {
  // The || short-circuits, so only the first missing image is reported.
  if (reportMissing(oldImage) || reportMissing(newImage)) {
    return 1;
  }
  auto oldMap = packageMap(imageFor(oldImage, settings), settings);
  if (!oldMap) {
    reportUnreadableImage(oldMap.error());
    return 1;
  }
  // The image itself is kept, not just its map, because gatherChangelogs takes the new image to
  // find .debs in its pool.
  const auto newIso = imageFor(newImage, settings);
  auto newMap = packageMap(newIso, settings);
  if (!newMap) {
    reportUnreadableImage(newMap.error());
    return 1;
  }
  // Lines come out grouped by kind in changeKinds order, each naming the kind, the package and the
  // entry's three fields.
  auto changes = isoPkgDiff(*oldMap, *newMap);
  std::string out;
  for (const auto& kind : changeKinds()) {
    for (const auto& [name, entry] : changes[kind]) {
      out += kind + " " + name + " " + entry[0] + " " + entry[1] + " " + entry[2] + "\n";
    }
  }
  // Off by default: the diff's lines stay exactly as scripts read them.
  const auto pairs = findRenamePairs(changes, *oldMap, *newMap);
  // The pairs are computed even when rename output is off, because gatherChangelogs needs them to
  // take a renamed package's lower bound from the old package.
  if (settings.showRename) {
    for (const auto& pair : pairs) {
      out += "Rename " + pair.oldName + " " + pair.newName + " " + pair.oldVersion + " -> " + pair.newVersion + " " +
             pair.change + " " + pair.link + "\n";
    }
  }
  // Changelog lines follow all diff and rename lines, one per row, formatted by changelogLine.
  if (settings.changelog) {
    for (const auto& row : gatherChangelogs(changes, pairs, *oldMap, *newMap, *newIso, settings)) {
      out += changelogLine(row) + "\n";
    }
  }
  std::cout << out << std::flush;
  return 0;
}
