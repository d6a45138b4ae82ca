#pragma once

#include <string>
#include <vector>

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
platform::Result<platform::xlsx::Workbook> buildWorkbook(const std::vector<sourceInfo>& records);

// Returns the report file name for an -output value: "report.xlsx" for xlsx,
// otherwise "report." followed by the value exactly as typed.
std::string reportFileName(const std::string& output);

// Writes all records into the report file of the current directory in the
// form that output names (yaml, json, xlsx; any other value gets YAML and a
// log line). The file is replaced whole, and a new one gets mode 0777 less
// the umask. Returns false, after reporting why, when it cannot be written.
bool reportData(const std::vector<sourceInfo>& records, const std::string& output);
