#pragma once

#include <string>
#include <utility>
#include <vector>

#include "surfscan/api_document.h"
#include "surfscan/ctags_tag.h"

// Builds a file's functions and aggregates from its tags, in tag order.
std::pair<std::vector<Function>, std::vector<Record>> analyzeCtagsStruct(const std::vector<CTagsStruct>& tags,
                                                                         PolicyType language);

// Builds the function of a function or prototype tag that has a signature.
Function handleFunction(const CTagsStruct& tag, PolicyType language);

// Adds a member tag's field under "scopeKind:scope" (qualified tags only).
std::vector<Record> handleMember(const CTagsStruct& tag, std::vector<Record> records, PolicyType language);

// Adds a signature-less prototype's declaration text (before its ";") under its scope.
std::vector<Record> handleProperty(const CTagsStruct& tag, std::vector<Record> records);

// Adds an enumerator under its enumeration, unless the enumeration is anonymous.
std::vector<Record> handleEnumerator(const CTagsStruct& tag, std::vector<Record> records);

// Adds a qualified Go constant under "const:<scope>".
std::vector<Record> handleConst(const CTagsStruct& tag, std::vector<Record> records);

// Adds a qualified Go interface name under "interface".
std::vector<Record> handleInterface(const CTagsStruct& tag, std::vector<Record> records);

// Adds a qualified Go variable under "var:<scope>".
std::vector<Record> handleVar(const CTagsStruct& tag, std::vector<Record> records);

// Appends field to the first record named key, or appends a new record holding it.
std::vector<Record> addRecordArr(std::vector<Record> records, const std::string& key, const std::string& field);

// Finds the first record named key; returns whether it exists and its fields.
std::pair<bool, std::vector<std::string>> isInRecordArr(const std::vector<Record>& records, const std::string& key);

// Replaces the fields of the first record named key, in place.
void updateRecordArr(std::vector<Record>& records, const std::string& key, const std::vector<std::string>& fields);

// Builds the document line of one file from its tags; empty when the tags
// yield neither a function nor a record.
std::string buildHeaderJson(const std::string& filePath, const std::vector<CTagsStruct>& tags, PolicyType language);

// Reads a tag file and builds the document line of one file (see buildHeaderJson);
// an unreadable tag file counts as no tags.
std::string generateHeaderJson(const std::string& filePath, const std::string& tagFile, PolicyType language);
