#include "pkgledger/diff_command.h"

#include <cstdio>

#include "pkgledger/inventory_diff.h"
#include "pkgledger/spdx_license_list.h"
#include "platform/file_util.h"
#include "platform/logger.h"

namespace {

constexpr unsigned kDiffFileMode = 0666;

platform::Result<void> writeDiffFile(const InventoryDiff& diff, const std::string& output) {
  // Any output other than json reaches here only as xlsx, because runInventoryDiff returns before
  // this call for yaml and rejects every other form.
  if (output == "json") {
    return platform::writeFileAtomically("diff.json", diffJson(diff), kDiffFileMode);
  }
  auto workbook = diffWorkbook(diff);
  if (!workbook) {
    return tl::unexpected(workbook.error());
  }
  return workbook->save("diff.xlsx", kDiffFileMode);
}

}  // namespace

int runInventoryDiff(const std::string& oldPath, const std::vector<std::string>& rest, const std::string& output) {
  if (rest.size() != 1) {
    std::fputs("-diff compares two inventories: pkgledger [-output json/xlsx] -diff OLD NEW\n", stderr);
    return 2;
  }
  if (output != "yaml" && output != "json" && output != "xlsx") {
    std::fprintf(stderr, "-diff writes text, and with -output json or xlsx a file; not %s\n", output.c_str());
    return 2;
  }
  // A JSON report holds licence names, which are compared as SPDX terms.
  const auto list = loadSpdxLicenseList();
  if (!list) {
    platform::logLine("[ERROR] " + list.error().message);
    return 1;
  }
  const auto older = readInventory(oldPath, *list);
  // The new inventory is read only when the old one was read. Otherwise newer copies the old
  // failure, and the error logged below is the old file's.
  const auto newer = older ? readInventory(rest.front(), *list) : older;
  if (!older || !newer) {
    platform::logLine("[ERROR] " + (older ? newer : older).error().message);
    return 1;
  }
  const InventoryDiff diff = diffInventories(*older, *newer);
  std::fputs(diffText(diff).c_str(), stdout);
  // The printed diff is pushed out before the file is written, so standard output holds the whole
  // text even when the write fails and status 1 follows.
  std::fflush(stdout);
  if (output == "yaml") {
    return 0;
  }
  if (const auto written = writeDiffFile(diff, output); !written) {
    platform::logLine("[ERROR] " + written.error().message);
    return 1;
  }
  return 0;
}
