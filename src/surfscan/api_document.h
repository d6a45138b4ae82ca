#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// One function or prototype of a header file.
struct Function {
  std::string Uniquefunname;
  std::string Funname;
  std::string Returntype;
  std::string Args;
};

// One aggregate (or group of macros, namespaces, ...) and its fields in tag order.
struct Record {
  std::string Name;
  std::vector<std::string> Fields;
};

// The functions and aggregates of one header file: written by the generator
// as one document line, read back by the comparison.
struct HeaderApi {
  std::string FilePath;
  std::vector<Function> Functions;
  std::vector<Record> Records;
};

// Encodes one file's record as a compact document line, without its line feed;
// empty lists are written as null.
std::string encodeHeaderApi(const HeaderApi& file);

// Decodes one document line; an undecodable line gives an empty record, and a
// member of the wrong type is skipped while the rest is still read.
HeaderApi decodeHeaderApi(const std::string& line);

// Appends each line and a line feed to path (created 0755 less umask); does
// nothing for an empty list. Fails, naming path, when the file cannot be opened
// (a symbolic link in its place is not followed).
[[nodiscard]] platform::Result<void> writeJson(const std::vector<std::string>& lines, const std::string& path);

// Reads a whole API document: every line-feed-terminated line of path as one
// HeaderApi; a trailing unterminated line is not read. Fails only when path
// cannot be opened.
[[nodiscard]] platform::Result<std::vector<HeaderApi>> readApiDocument(const std::string& path);

// Reads a whole file for line-by-line decoding; a read error after opening
// keeps what was read so far. Fails only when the file cannot be opened.
[[nodiscard]] platform::Result<std::string> readForLines(const std::string& path);
