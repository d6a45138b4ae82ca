#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "surfscan/api_document.h"
#include "surfscan/ctags_tag.h"

// Builds the function of a function or prototype tag that has a signature.
Function handleFunction(const CTagsStruct& tag, PolicyType language);

// A file's records in tag order, indexed by name: a header may hold thousands
// of aggregates or macros, and every tag adds one field to one of them.
struct RecordList {
  std::vector<Record> records;
  std::unordered_map<std::string, std::size_t> index;
};

// Adds a member tag's field under "scopeKind:scope" (qualified tags only).
void handleMember(const CTagsStruct& tag, RecordList& records, PolicyType language);

// Adds a signature-less prototype's declaration text (before its ";") under its scope.
void handleProperty(const CTagsStruct& tag, RecordList& records);

// Adds an enumerator under its enumeration, unless the enumeration is anonymous.
void handleEnumerator(const CTagsStruct& tag, RecordList& records);

// Adds a qualified Go constant under "const:<scope>".
void handleConst(const CTagsStruct& tag, RecordList& records);

// Adds a qualified Go interface name under "interface".
void handleInterface(const CTagsStruct& tag, RecordList& records);

// Adds a qualified Go variable under "var:<scope>".
void handleVar(const CTagsStruct& tag, RecordList& records);

// Appends field to the record named key, or appends a new record holding it.
void addRecordArr(RecordList& records, const std::string& key, std::string field);

// Builds one file's functions and aggregates tag by tag, in tag order, so that
// a file's tags need never be held all at once.
class HeaderBuilder {
public:
  explicit HeaderBuilder(PolicyType language);
  // Adds what one tag contributes (a function, a record field, or nothing).
  void add(const CTagsStruct& tag);
  // Takes the functions and records built so far, leaving the builder empty.
  std::pair<std::vector<Function>, std::vector<Record>> take();
  // Takes the document line of the file at filePath (see buildHeaderJson).
  std::string takeLine(const std::string& filePath);

private:
  PolicyType m_language;
  std::vector<Function> m_functions;
  RecordList m_records;
};

// Builds a file's functions and aggregates from its tags, in tag order.
std::pair<std::vector<Function>, std::vector<Record>> analyzeCtagsStruct(const std::vector<CTagsStruct>& tags,
                                                                         PolicyType language);

// Builds the document line of one file from its tags; empty when the tags
// yield neither a function nor a record.
std::string buildHeaderJson(const std::string& filePath, const std::vector<CTagsStruct>& tags, PolicyType language);

// Reads a tag file as it streams by and builds the document line of one file
// (see buildHeaderJson). Fails, as readCTags does, when the tag file is missing
// or empty: the generator run that made it wrote nothing usable.
[[nodiscard]] platform::Result<std::string> generateHeaderJson(const std::string& filePath, const std::string& tagFile,
                                                               PolicyType language);
