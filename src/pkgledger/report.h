#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pkgledger/sbom_settings.h"
#include "pkgledger/source_info.h"
#include "platform/result.h"
#include "platform/xlsx/workbook.h"

// The report file and the forms that the platform's writers make; the YAML
// form, with its own quoting rules, lives in yaml_report.

// Encodes the records as one compact JSON array of objects keyed by the field
// names, in field order; < > & escaped, an empty list written as null, no
// line feed at the end.
std::string encodeJson(const std::vector<sourceInfo>& records);

// Builds a workbook whose only sheet, "Sheet1", holds record n in row n,
// columns A to J in field order, lists as "[a b]"; no header row, no styles.
[[nodiscard]] platform::Result<platform::xlsx::Workbook> buildWorkbook(const std::vector<sourceInfo>& records);

// Returns the report file name for an -output value: "report.xlsx" for xlsx,
// "report.spdx.json" for spdx, "report.cdx.json" for cyclonedx, otherwise
// "report." followed by the value exactly as typed.
std::string reportFileName(const std::string& output);

// The report form chosen by -output, with what the SBOM forms need.
struct ReportPlan {
  std::string output;
  std::optional<SbomSettings> sbom;  // set for spdx and cyclonedx
};

// Prepares the report form before any record is gathered: the SBOM forms
// load their settings, whose error stops the run.
[[nodiscard]] platform::Result<ReportPlan> planReport(const std::string& output);

// Encodes the records as the SBOM that output names (spdx or cyclonedx). The
// same records and settings always give the same bytes; the document's UUID
// derives from its content and creation time.
std::string encodeSbom(const std::vector<sourceInfo>& records, const std::string& output, const SbomSettings& settings);

// Writes all records into the report file of the current directory in the
// plan's form (yaml, json, xlsx, spdx, cyclonedx; any other value gets YAML
// and a log line). The file is replaced whole, and a new one gets mode 0777
// less the umask. Returns false, after reporting why, when it cannot be written.
bool reportData(const std::vector<sourceInfo>& records, const ReportPlan& plan);
