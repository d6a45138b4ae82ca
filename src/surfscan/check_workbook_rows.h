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

// The numbers of abidiff's section headings in one Changed.txt.
struct SymbolNumbers {
  std::int64_t addedFunctions = 0;
  std::int64_t removedFunctions = 0;
  std::int64_t addedVariables = 0;
  std::int64_t removedVariables = 0;
  std::int64_t changedFunctions = 0;
  std::int64_t changedVariables = 0;
  std::int64_t otherChanges = 0;  // "ELF SONAME changed" and "ELF architecture changed" lines
};

// Counts the line feeds of a text (the objects listed in Added.txt or Removed.txt).
int countLineFeeds(const std::string& content);

// Adds up the numbers that lead the ABI tool's section headings: those for
// symbols without debug information ("2 Removed function symbols not
// referenced by debug info:"; a heading whose number does not parse prints the
// conversion error as one line on standard output and adds nothing), and the
// whole-line headings of objects with debug information ("1 Added function:",
// "3 Removed variables:", "2 functions with some indirect sub-type change:",
// "1 Changed variable:"). Added and removed ones of both kinds go into the
// same four numbers.
SymbolNumbers readSymbolNumbers(const std::string& changedReport);

// Tells whether any of the numbers is not 0, so the report lists a change.
bool listsChange(const SymbolNumbers& numbers);

// Returns the changed-objects cell text
// "新增函数符号:%d个;删除函数符号:%d个;新增变量符号:%d个;删除变量符号:%d个;", followed
// by "变动函数:%d个;变动变量:%d个;" when functions or variables changed and by
// "其他变动:%d个;" when other changes were listed.
std::string symbolNumbersText(const SymbolNumbers& numbers);

// Returns the notes cell text of an ABI row: "abidiff失败:%d个" of the failed
// comparisons and "不兼容变动:%d个" of the incompatible changes, each only when not
// 0, joined by ";"; empty when both are 0.
std::string abiNotesText(int failedComparisons, int incompatibleChanges);
