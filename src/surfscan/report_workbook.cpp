#include "surfscan/report_workbook.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file_util.h"
#include "platform/go_quote.h"
#include "platform/text.h"
#include "surfscan/check_workbook_rows.h"
#include "surfscan/console_log.h"
#include "surfscan/workspace.h"

using platform::xlsx::Workbook;

namespace {

const std::string kWorkbookName = "api检查报告.xlsx";
const std::string kApiSheet = "日构建对比基线源码API变动情况-AMD64";
const std::string kAbiSheet = "对比基线软件包ABI变动情况-AMD64";
const std::array<std::string, 6> kApiHeaders = {"源码包名",     "版本变动", "内部变动详情",
                                                "外部变动详情", "责任田",   "说明"};
const std::array<std::string, 6> kAbiHeaders = {"软件包名",   "版本变动",   "新增动态库",
                                                "删除动态库", "变动动态库", "备注"};
const std::string kNoChange = "没有变动";

// Lists a report directory by name; a missing directory stops the run.
Outcome<std::vector<std::string>> sortedEntries(const std::string& directory) {
  platform::Result<std::vector<std::string>> names = platform::listDirectory(directory);
  if (!names) {
    return fatalError(names.error().message);
  }
  return std::move(*names);
}

// Unreadable ABI report files count as empty.
std::string readOrEmpty(const std::string& path) { return platform::readWholeFile(path).value_or(""); }

platform::Result<void> addSheetHeader(Workbook& workbook, const std::string& sheet,
                                      const std::array<std::string, 6>& headers, int style) {
  (void)workbook.setCellText(sheet, "A1", sheet);
  (void)workbook.mergeCells(sheet, "A1:F1");
  (void)workbook.setCellStyle(sheet, "A1", "F1", style);
  for (int column = 0; column < static_cast<int>(headers.size()); ++column) {
    const std::string cell = platform::xlsx::cellName(column, 2);
    if (auto set = workbook.setCellText(sheet, cell, headers[static_cast<std::size_t>(column)]); !set) {
      return set;
    }
    (void)workbook.setCellStyle(sheet, cell, cell, style);
    (void)workbook.setColumnWidth(sheet, platform::xlsx::columnName(column), 20);
  }
  return {};
}

// Links the cells to target. A target that no workbook can hold (bytes that are
// not UTF-8, control characters in the report location or a report's file
// name) leaves the cells with their text and no link, and one warning says so.
void linkCells(Workbook& workbook, const std::string& sheet, const std::vector<std::string>& cells,
               const std::string& target) {
  bool linked = true;
  for (const std::string& cell : cells) {
    linked = workbook.setHyperlink(sheet, cell, target).has_value() && linked;
  }
  if (!linked) {
    Log("Link dropped in " + platform::join(cells, ", ") + " of " + sheet +
            " (text kept): " + platform::goQuote(target) + " is not valid UTF-8 text",
        kLogWarning);
  }
}

void setLinkedText(Workbook& workbook, const std::string& sheet, const std::string& cell, const std::string& text,
                   const std::string& target) {
  (void)workbook.setCellText(sheet, cell, text);
  linkCells(workbook, sheet, {cell}, target);
}

}  // namespace

platform::Result<Workbook> initExcel() {
  // A fresh workbook saved atomically replaces an older file, so unlike
  // removing it first, an interrupted run leaves the older workbook whole.
  Workbook workbook = Workbook::create();
  if (auto added = workbook.addSheet(kApiSheet); !added) {
    return tl::unexpected(added.error());
  }
  workbook.deleteSheet("Sheet1");
  const int style = workbook.createStyle({"FF7F24", platform::xlsx::HorizontalAlignment::Center});
  if (auto header = addSheetHeader(workbook, kApiSheet, kApiHeaders, style); !header) {
    return tl::unexpected(header.error());
  }
  if (auto added = workbook.addSheet(kAbiSheet); !added) {
    return tl::unexpected(added.error());
  }
  if (auto header = addSheetHeader(workbook, kAbiSheet, kAbiHeaders, style); !header) {
    return tl::unexpected(header.error());
  }
  return workbook;
}

Outcome<void> apiReport(Workbook& workbook, const std::string& linkBase) {
  const std::string directory = workSpaceDir("reportApi");
  const Outcome<std::vector<std::string>> fileNames = sortedEntries(directory);
  if (!fileNames) {
    return tl::unexpected(fileNames.error());
  }
  int row = 3;
  for (const std::string& fileName : *fileNames) {
    if (!fileName.ends_with(".txt")) {
      continue;
    }
    const std::string name = fileName.substr(0, fileName.size() - 4);
    const std::string rowText = std::to_string(row++);
    (void)workbook.setCellText(kApiSheet, "A" + rowText, name);
    const platform::Result<std::string> content = platform::readWholeFile(directory + "/" + fileName);
    if (!content) {
      (void)workbook.setCellText(kApiSheet, "B" + rowText, content.error().message);
      continue;
    }
    (void)workbook.setCellText(kApiSheet, "B" + rowText, apiVersionChange(*content, name));
    (void)workbook.setCellText(kApiSheet, "C" + rowText, apiChangeCounts(*content, ""));
    (void)workbook.setCellText(kApiSheet, "D" + rowText, apiChangeCounts(*content, "_export"));
    linkCells(workbook, kApiSheet, {"C" + rowText, "D" + rowText}, linkBase + "api/" + fileName);
  }
  return {};
}

Outcome<void> abiReport(Workbook& workbook, const std::string& linkBase) {
  const std::string directory = workSpaceDir("reportAbi");
  const Outcome<std::vector<std::string>> names = sortedEntries(directory);
  if (!names) {
    return tl::unexpected(names.error());
  }
  int row = 3;
  for (const std::string& name : *names) {
    const std::string rowText = std::to_string(row++);
    const std::string packageDirectory = directory + "/" + name;
    (void)workbook.setCellText(kAbiSheet, "A" + rowText, name);

    const int added = countLineFeeds(readOrEmpty(packageDirectory + "/Added.txt"));
    const int removed = countLineFeeds(readOrEmpty(packageDirectory + "/Removed.txt"));
    const int failed = countLineFeeds(readOrEmpty(packageDirectory + "/Failed.txt"));
    const int incompatible = countLineFeeds(readOrEmpty(packageDirectory + "/Incompatible.txt"));
    SymbolNumbers symbols = readSymbolNumbers(readOrEmpty(packageDirectory + "/Changed.txt"));
    const std::string symbolsContent = readOrEmpty(packageDirectory + "/Symbols.txt");
    const SymbolsReport symbolsReport = readSymbolsReport(symbolsContent);
    if (!symbolsContent.empty()) {
      // The dynamic symbol tables count each library once, with versions;
      // abidiff's headings keep only what they alone know: changed functions,
      // variables and other changes.
      symbols.addedFunctions = symbolsReport.numbers.addedFunctions;
      symbols.removedFunctions = symbolsReport.numbers.removedFunctions;
      symbols.addedVariables = symbolsReport.numbers.addedVariables;
      symbols.removedVariables = symbolsReport.numbers.removedVariables;
      (void)workbook.setCellText(kAbiSheet, "B" + rowText, apiVersionChange(symbolsContent, name));
    }
    const std::string target = linkBase + "abi/" + name;

    if (added != 0) {
      setLinkedText(workbook, kAbiSheet, "C" + rowText, "新增:" + std::to_string(added) + "个", target + "/Added.txt");
    } else {
      (void)workbook.setCellText(kAbiSheet, "C" + rowText, kNoChange);
    }
    if (removed != 0) {
      setLinkedText(workbook, kAbiSheet, "D" + rowText, "删除:" + std::to_string(removed) + "个",
                    target + "/Removed.txt");
    } else {
      (void)workbook.setCellText(kAbiSheet, "D" + rowText, kNoChange);
    }
    // A comparison that failed may hide changes, so it is never "no change".
    if (listsChange(symbols)) {
      setLinkedText(workbook, kAbiSheet, "E" + rowText, symbolNumbersText(symbols), target + "/Changed.txt");
    } else if (failed != 0) {
      setLinkedText(workbook, kAbiSheet, "E" + rowText, abiNotesText({0, 0, 0, failed, false}),
                    target + "/Changed.txt");
    } else {
      (void)workbook.setCellText(kAbiSheet, "E" + rowText, kNoChange);
    }
    const AbiVerdicts verdicts{incompatible, symbolsReport.sonameChanges, symbolsReport.privateRemoved, failed,
                               symbolsReport.symbolsOnly};
    if (const std::string notes = abiNotesText(verdicts); !notes.empty()) {
      const char* const file = failed != 0 ? "/Failed.txt" : incompatible != 0 ? "/Incompatible.txt" : "/Symbols.txt";
      setLinkedText(workbook, kAbiSheet, "F" + rowText, notes, target + file);
    }
  }
  return {};
}

Outcome<void> writeReportWorkbook(const std::string& reportLocation) {
  platform::Result<Workbook> workbook = initExcel();
  if (!workbook) {
    return fatalError(workbook.error().message);
  }
  // A run about to end for a missing report directory still leaves the
  // header-only workbook; otherwise the older file stays whole until the
  // finished workbook replaces it in one save.
  for (const char* key : {"reportApi", "reportAbi"}) {
    std::error_code error;
    if (!std::filesystem::is_directory(workSpaceDir(key), error)) {
      (void)workbook->save(kWorkbookName);
      break;
    }
  }
  const std::string linkBase = reportLocation.ends_with('/') ? reportLocation : reportLocation + "/";
  if (Outcome<void> filled = apiReport(*workbook, linkBase); !filled) {
    return filled;
  }
  if (Outcome<void> filled = abiReport(*workbook, linkBase); !filled) {
    return filled;
  }
  if (auto saved = workbook->save(kWorkbookName); !saved) {
    return fatalError(saved.error().message);
  }
  return {};
}
