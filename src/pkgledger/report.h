#pragma once

#include <string>
#include <vector>

#include "pkgledger/source_info.h"

// Returns the report file name for an -output value: "report.xlsx" for xlsx,
// otherwise "report." followed by the value exactly as typed.
std::string reportFileName(const std::string& output);

// Writes all records into the report file of the current directory in the
// form that output names (yaml, json, xlsx; any other value gets YAML and a
// log line). The file is replaced whole, and a new one gets mode 0777 less
// the umask. Returns false, after reporting why, when it cannot be written.
bool reportData(const std::vector<sourceInfo>& records, const std::string& output);
