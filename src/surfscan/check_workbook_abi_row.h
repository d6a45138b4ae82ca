#pragma once

#include <cstdint>
#include <string>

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
