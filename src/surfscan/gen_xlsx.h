#pragma once

#include <string>

// Gathers every report under report/api and report/abi into "api检查报告.xlsx",
// linking each row to the report location (the online copy of report/).
void genExcelReport(const std::string& reportLocation);
