#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "surfscan/api_document.h"

// One change entry: one of the twelve flags and the text of the change.
struct apiData {
  std::string Flag;
  std::string Data;
};

// A matched pair of functions.
struct Compare_Function {
  Function Fun_1;
  Function Fun_2;
};

// A matched pair of aggregates.
struct Compare_Struct {
  std::string Name;
  std::vector<std::string> Fields_1;
  std::vector<std::string> Fields_2;
};

// The change entries of every header path that has changes.
using ApiChangeMap = std::map<std::string, std::vector<apiData>>;

// Compares two API documents: -1 when a path is empty, else bit 0 for function
// entries and bit 1 for aggregate entries; and the change map.
std::pair<std::int8_t, ApiChangeMap> doApiCompare(const std::string& oldPath, const std::string& newPath);

// Compares the files of two documents; returns the change indicator 0..3. An
// empty side is compared like any other (its counterpart's files are unmatched).
std::int8_t compareFileInfo(ApiChangeMap& changes, const std::vector<File_Info>& oldFiles,
                            const std::vector<File_Info>& newFiles);

// Compares the functions of one matched file; true when it made an entry.
bool compareFileFun(ApiChangeMap& changes, const File_Info& oldFile, const File_Info& newFile);

// Compares the aggregates of one matched file; true when it made an entry.
bool compareFileStruct(ApiChangeMap& changes, const File_Info& oldFile, const File_Info& newFile);

// Returns the first file whose path equals path, or nullptr (also for an empty path).
const File_Info* findFileFuns(const std::string& path, const std::vector<File_Info>& files);

// Tells whether any pair differs in return type or arguments.
bool isFunsChange(const std::vector<Compare_Function>& pairs);

// Tells whether text equals one of the items.
bool isContain(const std::string& text, const std::vector<std::string>& items);

// Builds the field-detail entry of one changed aggregate; returns whether any
// field was added or removed, and the entry.
std::pair<bool, std::vector<apiData>> printfChangeStruct(const std::string& name,
                                                         const std::vector<std::string>& oldFields,
                                                         const std::vector<std::string>& newFields, bool exported);
