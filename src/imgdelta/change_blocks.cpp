/*
 * Finds the change sheet's blocks by scanning row 3 for the kind header and taking each block's
 * width from the headers that follow it. changeBlockHeaders produces the header lists this
 * detection recognises.
 */
#include "imgdelta/change_blocks.h"

#include "imgdelta/sheet_layout.h"

namespace {

const std::string kKindHeader = "变更类型";
const std::string kSourceHeader = "源码包";
const std::string kRemarkHeader = "备注";

// The widest block (6) leaves at most this many empty columns before the next.
constexpr int kLargestGap = 5;

}  // namespace

std::vector<std::string> changeBlockHeaders(bool withDetail) {
  std::vector<std::string> headers = {kKindHeader, "包名", "版本"};
  if (withDetail) {
    headers.insert(headers.end(), {kSourceHeader, "大小变动(KB)"});
  }
  headers.push_back(kRemarkHeader);
  return headers;
}

platform::Result<std::vector<ChangeBlock>> readChangeBlocks(platform::xlsx::Workbook& workbook) {
  std::vector<ChangeBlock> blocks;
  const std::string sheet = kChangeSheet;
  if (!workbook.hasSheet(sheet)) {
    return blocks;
  }
  for (int from = 0;;) {
    int first = -1;
    // Each search tries at most kLargestGap + 1 columns from the end of the previous block. For
    // example, from = 4 tries columns 4 to 9, and finding nothing there ends the list.
    for (int column = from; column <= from + kLargestGap && first < 0; ++column) {
      auto header = readCell(workbook, sheet, column, 3);
      if (!header) {
        return tl::unexpected(header.error());
      }
      first = *header == kKindHeader ? column : -1;
    }
    if (first < 0) {
      return blocks;
    }
    auto arch = readCell(workbook, sheet, first, 2);
    auto detail = readCell(workbook, sheet, first + 3, 3);
    if (!arch || !detail) {
      return tl::unexpected(arch ? detail.error() : arch.error());
    }
    // The source header at offset 3 means 5 columns, otherwise 3, and a remarks header right after
    // adds one. Kind, name, version and remarks gives a width of 4.
    int width = *detail == kSourceHeader ? 5 : 3;
    auto remark = readCell(workbook, sheet, first + width, 3);
    if (!remark) {
      return tl::unexpected(remark.error());
    }
    width += *remark == kRemarkHeader ? 1 : 0;
    blocks.push_back({first, width, *arch});
    from = first + width;
  }
}
