#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "surfscan/api_document.h"
#include "surfscan/export_headers.h"

// One change entry: a flag and the text of the change.
struct apiData {
  std::string Flag;
  std::string Data;
};

// The change entries of every header path that has changes.
using ApiChangeMap = std::map<std::string, std::vector<apiData>>;

// Compares two API documents, each side's entries flagged by its own export
// headers: -1 when a path is empty, else bit 0 for function entries and bit 1
// for aggregate entries; and the change map.
std::pair<std::int8_t, ApiChangeMap> doApiCompare(const std::string& oldPath, const std::string& newPath,
                                                  const ExportHeaders& exports);

// Compares the files of two documents; returns the change indicator 0..3. An
// empty side is compared like any other (its counterpart's files are unmatched).
// Functions are matched by their whole text in the same file, then by name
// across all files, and a matched pair is judged by its normalised prototype.
std::int8_t compareFileInfo(ApiChangeMap& changes, const std::vector<HeaderApi>& oldFiles,
                            const std::vector<HeaderApi>& newFiles, const ExportHeaders& exports);

// Builds the field-detail entry of one changed aggregate; returns whether any
// field was added or removed, and the entry.
std::pair<bool, apiData> fieldChangeEntry(const std::string& name, const std::vector<std::string>& oldFields,
                                          const std::vector<std::string>& newFields, bool exported);
