#include "pkgledger/diff_command.h"

#include "pkgledger/inventory_diff.h"
#include "pkgledger/spdx_license_list.h"
#include "platform/file_util.h"
#include "platform/logger.h"

namespace {

constexpr unsigned kDiffFileMode = 0666;

[[nodiscard]] platform::Result<void> writeDiffFile(const InventoryDiff& diff, const std::string& output) {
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

platform::RunEnd runInventoryDiff(const std::string& oldPath, const std::vector<std::string>& rest,
                                  const std::string& output) {
  if (rest.size() != 1) {
    return {"", "-diff compares two inventories: pkgledger [-output json/xlsx] -diff OLD NEW\n", 2};
  }
  if (output != "yaml" && output != "json" && output != "xlsx") {
    return {"", "-diff writes text, and with -output json or xlsx a file; not " + output + "\n", 2};
  }
  // A JSON report holds licence names, which are compared as SPDX terms.
  const auto list = loadSpdxLicenseList();
  if (!list) {
    return {"", platform::formatLogLine("[ERROR] " + list.error().message), 1};
  }
  const auto older = readInventory(oldPath, *list);
  const auto newer = older ? readInventory(rest.front(), *list) : older;
  if (!older || !newer) {
    return {"", platform::formatLogLine("[ERROR] " + (older ? newer : older).error().message), 1};
  }
  const InventoryDiff diff = diffInventories(*older, *newer);
  platform::RunEnd end{diffText(diff), "", 0};
  if (output == "yaml") {
    return end;
  }
  if (const auto written = writeDiffFile(diff, output); !written) {
    end.standardError = platform::formatLogLine("[ERROR] " + written.error().message);
    end.status = 1;
  }
  return end;
}
