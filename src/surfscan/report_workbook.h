#pragma once

#include <string>

#include "platform/result.h"
#include "platform/xlsx/workbook.h"
#include "surfscan/run_outcome.h"

// Gathers every report under report/api and report/abi into "api检查报告.xlsx"
// in the current directory, linking each row to the report location (the
// online copy of report/). A workbook that cannot be made or saved, or a report
// directory that cannot be listed, stops the run with a fatal error.
[[nodiscard]] Outcome<void> writeReportWorkbook(const std::string& reportLocation);

// Makes the workbook with both sheets' titles and headers, in memory only: an
// older workbook file stays whole until the finished workbook is saved.
[[nodiscard]] platform::Result<platform::xlsx::Workbook> initExcel();

// Fills the API sheet from report/api, one row per "*.txt" file in name order,
// with links below linkBase; a directory that cannot be listed stops the run.
[[nodiscard]] Outcome<void> apiReport(platform::xlsx::Workbook& workbook, const std::string& linkBase);

// Fills the ABI sheet from report/abi, one row per entry in name order, with
// links below linkBase: added, removed and changed objects, and notes on failed
// comparisons and incompatible changes; a directory that cannot be listed
// stops the run.
[[nodiscard]] Outcome<void> abiReport(platform::xlsx::Workbook& workbook, const std::string& linkBase);
