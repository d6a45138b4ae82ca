#pragma once

#include <cstdint>
#include <string>

// The cell texts of the check workbook's rows, read from the report files.

// Returns the version change shown for an API report: the text of its first
// line after the first "<name> " up to a further "<name> ", or the whole first
// line when "<name> " is absent.
std::string apiVersionChange(const std::string& content, const std::string& name);

// Counts the lines of content that begin with flag (such as "[Add_fun]").
int countFlagLines(const std::string& content, const std::string& flag);

// Returns the cell text "新增接口:%d;修改接口:%d;删除接口:%d" of the function entries
// of one kind family: "" for internal ([Add_fun]…) or "_export" ([Add_export_fun]…).
std::string apiChangeCounts(const std::string& content, const std::string& family);

// The numbers of the "… not referenced by debug info:" headings of one Changed.txt.
struct SymbolNumbers {
  std::int64_t addedFunctions = 0;
  std::int64_t removedFunctions = 0;
  std::int64_t addedVariables = 0;
  std::int64_t removedVariables = 0;
};

// Counts the line feeds of a text (the objects listed in Added.txt or Removed.txt).
int countLineFeeds(const std::string& content);

// Adds up the numbers that lead the ABI tool's headings for symbols without
// debug information ("2 Removed function symbols not referenced by debug info:").
// A heading whose number does not parse prints the conversion error as one
// line on standard output and adds nothing.
SymbolNumbers readSymbolNumbers(const std::string& changedReport);

// Returns the changed-objects cell text
// "新增函数符号:%d个;删除函数符号:%d个;新增变量符号:%d个;删除变量符号:%d个;".
std::string symbolNumbersText(const SymbolNumbers& numbers);
