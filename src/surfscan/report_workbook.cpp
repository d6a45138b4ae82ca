#include "surfscan/report_workbook.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "platform/file_util.h"
#include "platform/go_quote.h"
#include "platform/text.h"
#include "platform/xlsx/sheet_fit.h"
#include "surfscan/check_failures.h"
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
const std::string kJoinedSheet = "接口与符号对照";
const std::array<std::string, 6> kJoinedHeaders = {"源码包名",   "版本变动", "接口与符号判定",
                                                   "涉及动态库", "责任田",   "破坏性变动"};
const char* const kJoinedReports = "report/joined";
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

// Writes the data cells of one sheet and measures them for its layout.
class SheetRows {
public:
  SheetRows(Workbook& workbook, std::string sheet, const std::array<std::string, 6>& headers)
      : m_workbook(workbook), m_sheet(std::move(sheet)) {
    for (std::size_t column = 0; column < headers.size(); ++column) {
      m_fit.measure(static_cast<int>(column), headers[column]);
    }
  }

  // Writes a cell of a column ('A' to 'F') in a row.
  void text(char column, int row, const std::string& text) {
    (void)m_workbook.setCellText(m_sheet, cell(column, row), text);
    m_fit.cell(column - 'A', row, text);
  }
  // Writes a cell and links it to target.
  void linked(char column, int row, const std::string& text, const std::string& target) {
    (void)m_workbook.setCellText(m_sheet, cell(column, row), text);
    m_fit.linkedCell(column - 'A', row, text);
    linkCells(m_workbook, m_sheet, {cell(column, row)}, target);
  }
  // Sizes the columns, wraps long texts, keeps the title and header rows at the
  // top with a filter on the headers, and fits the sheet to a landscape page.
  void layOut() { (void)m_fit.apply(m_workbook, m_sheet, {2, true}); }

  static std::string cell(char column, int row) { return std::string(1, column) + std::to_string(row); }

private:
  Workbook& m_workbook;
  std::string m_sheet;
  platform::xlsx::SheetFit m_fit;
};

// A package a run was asked to check that has no report of its own: the
// versions compared, and why its check failed (empty when it found no change).
struct UnreportedCheck {
  std::string versions;
  std::string failure;
};

// Gathers the checks of one mode ("api", "abi") that the run records list: the
// failed ones, and in API mode those without change. A check that completed
// outranks a failed one of the same package, and a later record an earlier one.
std::map<std::string, UnreportedCheck> unreportedChecks(const std::string& mode) {
  const std::string report = workSpaceDir("report");
  std::map<std::string, UnreportedCheck> checks;
  for (const CheckFailure& failure : parseCheckFailures(readOrEmpty(report + "/checkFailures.txt"))) {
    if (failure.mode == mode && !failure.name.empty()) {
      checks[failure.name] = {failure.oldVersion + " --> " + failure.newVersion,
                              failure.step + " Fail: " + failure.reason};
    }
  }
  if (mode != "api") {
    return checks;
  }
  const std::string noChange = "There is no change: ";
  for (const std::string& line :
       platform::splitLines(readOrEmpty(report + "/sourceNoChange.txt"), platform::LastPiece::DropIfEmpty)) {
    if (!line.starts_with(noChange)) {
      continue;
    }
    const std::string label = line.substr(noChange.size());
    const std::string name = label.substr(0, label.find(' '));
    if (!name.empty()) {
      checks[name] = {apiVersionChange(label, name), ""};
    }
  }
  return checks;
}

// Returns the names of the rows: the report entries and the unreported checks'
// entries (name plus suffix), in name order, so the reported rows keep theirs.
std::vector<std::string> rowEntries(std::vector<std::string> entries,
                                    const std::map<std::string, UnreportedCheck>& unreported,
                                    const std::string& suffix) {
  std::set<std::string> listed(entries.begin(), entries.end());
  for (const auto& [name, check] : unreported) {
    if (!listed.contains(name + suffix)) {
      entries.push_back(name + suffix);
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Writes the row of an unreported check: its versions, and "没有变动" in the
// change columns or the failed step and its reason in the notes.
void unreportedRow(SheetRows& rows, int row, const std::string& name, const UnreportedCheck& check,
                   const std::string& changeColumns) {
  rows.text('A', row, name);
  rows.text('B', row, check.versions);
  if (check.failure.empty()) {
    for (char column : changeColumns) {
      rows.text(column, row, kNoChange);
    }
  } else {
    rows.text('F', row, check.failure);
  }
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
  const std::set<std::string> reports(fileNames->begin(), fileNames->end());
  const std::map<std::string, UnreportedCheck> unreported = unreportedChecks("api");
  SheetRows rows(workbook, kApiSheet, kApiHeaders);
  int row = 3;
  for (const std::string& fileName : rowEntries(*fileNames, unreported, ".txt")) {
    if (!fileName.ends_with(".txt")) {
      continue;
    }
    const std::string name = fileName.substr(0, fileName.size() - 4);
    if (!reports.contains(fileName)) {
      unreportedRow(rows, row++, name, unreported.at(name), "CD");
      continue;
    }
    const int current = row++;
    rows.text('A', current, name);
    const platform::Result<std::string> content = platform::readWholeFile(directory + "/" + fileName);
    if (!content) {
      rows.text('B', current, content.error().message);
      continue;
    }
    rows.text('B', current, apiVersionChange(*content, name));
    rows.text('C', current, apiChangeCounts(*content, ""));
    rows.text('D', current, apiChangeCounts(*content, "_export"));
    linkCells(workbook, kApiSheet, {SheetRows::cell('C', current), SheetRows::cell('D', current)},
              linkBase + "api/" + fileName);
  }
  rows.layOut();
  return {};
}

Outcome<void> abiReport(Workbook& workbook, const std::string& linkBase) {
  const std::string directory = workSpaceDir("reportAbi");
  const Outcome<std::vector<std::string>> names = sortedEntries(directory);
  if (!names) {
    return tl::unexpected(names.error());
  }
  const std::set<std::string> reports(names->begin(), names->end());
  const std::map<std::string, UnreportedCheck> unreported = unreportedChecks("abi");
  SheetRows rows(workbook, kAbiSheet, kAbiHeaders);
  int row = 3;
  for (const std::string& name : rowEntries(*names, unreported, "")) {
    const int current = row++;
    if (!reports.contains(name)) {
      unreportedRow(rows, current, name, unreported.at(name), "CDE");
      continue;
    }
    const std::string packageDirectory = directory + "/" + name;
    rows.text('A', current, name);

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
      rows.text('B', current, apiVersionChange(symbolsContent, name));
    }
    const std::string target = linkBase + "abi/" + name;

    if (added != 0) {
      rows.linked('C', current, "新增:" + std::to_string(added) + "个", target + "/Added.txt");
    } else {
      rows.text('C', current, kNoChange);
    }
    if (removed != 0) {
      rows.linked('D', current, "删除:" + std::to_string(removed) + "个", target + "/Removed.txt");
    } else {
      rows.text('D', current, kNoChange);
    }
    // A comparison that failed may hide changes, so it is never "no change".
    if (listsChange(symbols)) {
      rows.linked('E', current, symbolNumbersText(symbols), target + "/Changed.txt");
    } else if (failed != 0) {
      rows.linked('E', current, abiNotesText({0, 0, 0, failed, false}), target + "/Changed.txt");
    } else {
      rows.text('E', current, kNoChange);
    }
    const AbiVerdicts verdicts{incompatible, symbolsReport.sonameChanges, symbolsReport.privateRemoved, failed,
                               symbolsReport.symbolsOnly};
    if (const std::string notes = abiNotesText(verdicts); !notes.empty()) {
      const char* const file = failed != 0 ? "/Failed.txt" : incompatible != 0 ? "/Incompatible.txt" : "/Symbols.txt";
      rows.linked('F', current, notes, target + file);
    }
  }
  rows.layOut();
  return {};
}

// Fills the sheet of the joined checks, one row per source with a joined
// report; a run without joined checks has no such sheet.
Outcome<void> joinedReport(Workbook& workbook, const std::string& linkBase, int style) {
  std::error_code error;
  if (!std::filesystem::is_directory(kJoinedReports, error)) {
    return {};
  }
  const Outcome<std::vector<std::string>> fileNames = sortedEntries(kJoinedReports);
  if (!fileNames) {
    return tl::unexpected(fileNames.error());
  }
  if (auto added = workbook.addSheet(kJoinedSheet); !added) {
    return fatalError(added.error().message);
  }
  if (auto header = addSheetHeader(workbook, kJoinedSheet, kJoinedHeaders, style); !header) {
    return fatalError(header.error().message);
  }
  SheetRows rows(workbook, kJoinedSheet, kJoinedHeaders);
  int row = 3;
  for (const std::string& fileName : *fileNames) {
    if (!fileName.ends_with(".txt")) {
      continue;
    }
    const std::string name = fileName.substr(0, fileName.size() - 4);
    const int current = row++;
    rows.text('A', current, name);
    const platform::Result<std::string> content = platform::readWholeFile(std::string(kJoinedReports) + "/" + fileName);
    if (!content) {
      rows.text('B', current, content.error().message);
      continue;
    }
    rows.text('B', current, apiVersionChange(*content, name));
    const JoinedCounts counts = readJoinedReport(*content);
    const std::string target = linkBase + "joined/" + fileName;
    if (counts.verdicts.empty()) {
      rows.text('C', current, kNoChange);
    } else {
      rows.linked('C', current, joinedCountsText(counts.verdicts), target);
    }
    rows.text('D', current, platform::join(counts.libraries, ";"));
    if (!counts.breaks.empty()) {
      rows.linked('F', current, joinedCountsText(counts.breaks), target);
    }
  }
  rows.layOut();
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
  const int style = workbook->createStyle({"FF7F24", platform::xlsx::HorizontalAlignment::Center});
  if (Outcome<void> filled = joinedReport(*workbook, linkBase, style); !filled) {
    return filled;
  }
  if (auto saved = workbook->save(kWorkbookName); !saved) {
    return fatalError(saved.error().message);
  }
  std::error_code error;
  const std::filesystem::path written = std::filesystem::absolute(kWorkbookName, error);
  Log("Workbook: " + (error ? kWorkbookName : written.string()), kLogOk);
  return {};
}
