#pragma once

#include <cstdint>
#include <map>
#include <set>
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

// What Symbols.txt, the symbol report of an ABI check, says.
struct SymbolsReport {
  SymbolNumbers numbers;     // the four symbol numbers from its [Added_function]… lines
  int sonameChanges = 0;     // [Soname_changed] lines
  int privateRemoved = 0;    // [Removed_private] lines
  bool symbolsOnly = false;  // a [Symbols_only] line: a verdict came from symbol tables alone
};

// Counts the lines of a Symbols.txt by their flags.
SymbolsReport readSymbolsReport(const std::string& symbolsReport);

// The verdicts an ABI row sums up in its notes cell.
struct AbiVerdicts {
  int incompatible = 0;  // libraries (Incompatible.txt lines)
  int sonameChanges = 0;
  int privateRemoved = 0;
  int failedComparisons = 0;  // Failed.txt lines
  bool symbolsOnly = false;
};

// Returns the notes cell text of an ABI row: "不兼容变动:%d个", "SONAME变更:%d个",
// "私有符号删除:%d个" and "abidiff失败:%d个", each only when not 0, and "仅符号" when
// a verdict came from symbol tables alone, joined by ";"; empty when none applies.
std::string abiNotesText(const AbiVerdicts& verdicts);

// What a joined report says: its lines counted per verdict, its breaks per
// verdict, and the libraries it names.
struct JoinedCounts {
  std::map<std::string, int> verdicts;
  std::map<std::string, int> breaks;
  std::set<std::string> libraries;
};

// Reads the "[Verdict] : name (library) detail" lines of a joined report;
// other lines (the label) count for nothing.
JoinedCounts readJoinedReport(const std::string& content);

// Returns the cell text "Verdict:%d个;" per verdict, in verdict order.
std::string joinedCountsText(const std::map<std::string, int>& counts);
