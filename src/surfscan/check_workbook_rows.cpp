/*
 * Reads the ABI tool's Changed.txt headings, the symbols report and the joined report into counts,
 * and turns those counts into workbook cell texts. readSymbolNumbers tries each line first as a
 * "not referenced by debug info" heading and then as a debug-info heading. listsChange tells
 * whether the counts show any change at all. The text functions write fixed parts, then add
 * optional parts only when their counts are nonzero.
 */
#include "surfscan/check_workbook_rows.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "surfscan/joined_verdict.h"

namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// All ASCII white space, not only the blanks that trimBlanks takes.
std::string trimWhiteSpace(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isWhiteSpace(text[first])) {
    ++first;
  }
  while (last > first && isWhiteSpace(text[last - 1])) {
    --last;
  }
  return text.substr(first, last - first);
}

// Reads a decimal integer with an optional sign; the error names the text.
std::optional<std::int64_t> parseDecimal(const std::string& text, std::string& error) {
  // std::from_chars takes no "+" sign, so one is skipped by hand. "+-1" is then refused, because
  // from_chars would otherwise accept the "-".
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && *begin == '-') {
      begin = end;  // "+-1" is no number
    }
  }
  std::int64_t value = 0;
  const auto [stop, code] = std::from_chars(begin, end, value);
  // An empty text, or "+" alone, leaves begin equal to end, which is invalid syntax. So is "12x",
  // where the parse stops before the end. A value beyond int64, such as twenty nines, is out of
  // range.
  if (begin == end || stop != end || code == std::errc::invalid_argument) {
    error = "parsing \"" + text + "\": invalid syntax";
    return std::nullopt;
  }
  if (code == std::errc::result_out_of_range) {
    error = "parsing \"" + text + "\": value out of range";
    return std::nullopt;
  }
  return value;
}

// abidiff's section headings for objects with debug information: the whole
// line is a number, a blank and one of these texts.
struct DebugHeading {
  const char* text;
  std::int64_t SymbolNumbers::*number;
};

// Both singular and plural headings are listed, because the tool's wording follows the count.
const DebugHeading kDebugHeadings[] = {
    {"Removed function:", &SymbolNumbers::removedFunctions},
    {"Removed functions:", &SymbolNumbers::removedFunctions},
    {"Added function:", &SymbolNumbers::addedFunctions},
    {"Added functions:", &SymbolNumbers::addedFunctions},
    {"Removed variable:", &SymbolNumbers::removedVariables},
    {"Removed variables:", &SymbolNumbers::removedVariables},
    {"Added variable:", &SymbolNumbers::addedVariables},
    {"Added variables:", &SymbolNumbers::addedVariables},
    {"function with some indirect sub-type change:", &SymbolNumbers::changedFunctions},
    {"functions with some indirect sub-type change:", &SymbolNumbers::changedFunctions},
    {"function with some sub-type change:", &SymbolNumbers::changedFunctions},
    {"functions with some sub-type change:", &SymbolNumbers::changedFunctions},
    {"Changed variable:", &SymbolNumbers::changedVariables},
    {"Changed variables:", &SymbolNumbers::changedVariables},
};

// Adds the number of a heading "<digits> <text>" of the list above; false when
// the line is no such heading.
bool readDebugHeading(const std::string& line, SymbolNumbers& numbers) {
  // Only unsigned digits may come before the first blank, and the rest must match a listed text
  // exactly. "3 Removed functions:" adds 3 to removedFunctions.
  const std::size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string::npos ||
      !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(blank),
                   [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const std::string text = line.substr(blank + 1);
  for (const DebugHeading& heading : kDebugHeadings) {
    if (text != heading.text) {
      continue;
    }
    std::string error;
    if (const auto value = parseDecimal(line.substr(0, blank), error)) {
      numbers.*heading.number += *value;
    } else {
      // A heading whose number overflows prints the error and adds nothing. It still counts as
      // consumed, so it is not tested again.
      std::cout << error << std::endl;
    }
    return true;
  }
  return false;
}

// Adds the number of a "… not referenced by debug info:" heading found
// anywhere in the line; false when the line holds none.
bool readSymbolHeading(const std::string& line, SymbolNumbers& numbers) {
  const std::pair<std::string, std::int64_t SymbolNumbers::*> kinds[] = {
      {"Added function", &SymbolNumbers::addedFunctions},
      {"Removed function", &SymbolNumbers::removedFunctions},
      {"Added variable", &SymbolNumbers::addedVariables},
      {"Removed variable", &SymbolNumbers::removedVariables},
  };
  // The heading may appear anywhere in the line, and its number is the first word. "2 Removed
  // function symbols not referenced by debug info:" adds 2 to removedFunctions.
  for (const auto& [kind, number] : kinds) {
    if (line.find(kind + " symbol not referenced by debug info:") == std::string::npos &&
        line.find(kind + " symbols not referenced by debug info:") == std::string::npos) {
      continue;
    }
    std::string error;
    if (const auto value = parseDecimal(trimWhiteSpace(line.substr(0, line.find(' '))), error)) {
      numbers.*number += *value;
    } else {
      std::cout << error << std::endl;
    }
    return true;
  }
  return false;
}

}  // namespace

std::string apiVersionChange(const std::string& content, const std::string& name) {
  const std::string firstLine = content.substr(0, content.find('\n'));
  const std::string marker = name + " ";
  const std::size_t at = firstLine.find(marker);
  if (at == std::string::npos) {
    return firstLine;
  }
  // A renamed package's label, "old-name old --> name new": the old name stays.
  const std::string arrow = " --> ";
  // With the name "bar", the line "foo 1.0 --> bar 2.0" finds "bar " right after the arrow and
  // gives "foo 1.0 --> 2.0".
  if (const std::size_t arrowAt = firstLine.find(arrow); arrowAt != std::string::npos && arrowAt + arrow.size() == at) {
    return firstLine.substr(0, at) + firstLine.substr(at + marker.size());
  }
  const std::size_t start = at + marker.size();
  const std::size_t next = firstLine.find(marker, start);
  return firstLine.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

int countFlagLines(const std::string& content, const std::string& flag) {
  int count = 0;
  // The last piece is kept, so a final line without a line feed is counted too.
  for (const std::string& line : platform::splitLines(content, platform::LastPiece::Keep)) {
    if (line.starts_with(flag)) {
      ++count;
    }
  }
  return count;
}

std::string apiChangeCounts(const std::string& content, const std::string& family) {
  const auto count = [&](const std::string& kind) {
    return std::to_string(countFlagLines(content, "[" + kind + family + "_fun]"));
  };
  return "新增接口:" + count("Add") + ";修改接口:" + count("Chg") + ";删除接口:" + count("Del");
}

int countLineFeeds(const std::string& content) {
  return static_cast<int>(std::count(content.begin(), content.end(), '\n'));
}

SymbolNumbers readSymbolNumbers(const std::string& changedReport) {
  SymbolNumbers numbers;
  for (const std::string& line : platform::splitLines(changedReport, platform::LastPiece::Keep)) {
    // A line that is a heading of either kind is consumed and is never tested against the ELF
    // change lines.
    if (readSymbolHeading(line, numbers) || readDebugHeading(line, numbers)) {
      continue;
    }
    // These lines count only as exact whole-line matches.
    if (line == "ELF SONAME changed" || line == "ELF architecture changed") {
      ++numbers.otherChanges;
    }
  }
  return numbers;
}

bool listsChange(const SymbolNumbers& numbers) {
  return numbers.addedFunctions != 0 || numbers.removedFunctions != 0 || numbers.addedVariables != 0 ||
         numbers.removedVariables != 0 || numbers.changedFunctions != 0 || numbers.changedVariables != 0 ||
         numbers.otherChanges != 0;
}

std::string symbolNumbersText(const SymbolNumbers& numbers) {
  std::string text = "新增函数符号:" + std::to_string(numbers.addedFunctions) +
                     "个;删除函数符号:" + std::to_string(numbers.removedFunctions) +
                     "个;新增变量符号:" + std::to_string(numbers.addedVariables) +
                     "个;删除变量符号:" + std::to_string(numbers.removedVariables) + "个;";
  // The changed-function and changed-variable parts appear only when one of the two is nonzero,
  // and the part for other changes only when its count is nonzero.
  if (numbers.changedFunctions != 0 || numbers.changedVariables != 0) {
    text += "变动函数:" + std::to_string(numbers.changedFunctions) +
            "个;变动变量:" + std::to_string(numbers.changedVariables) + "个;";
  }
  if (numbers.otherChanges != 0) {
    text += "其他变动:" + std::to_string(numbers.otherChanges) + "个;";
  }
  return text;
}

SymbolsReport readSymbolsReport(const std::string& symbolsReport) {
  const std::pair<const char*, std::int64_t SymbolNumbers::*> kinds[] = {
      {"[Added_function] ", &SymbolNumbers::addedFunctions},
      {"[Removed_function] ", &SymbolNumbers::removedFunctions},
      {"[Added_variable] ", &SymbolNumbers::addedVariables},
      {"[Removed_variable] ", &SymbolNumbers::removedVariables},
  };
  SymbolsReport report;
  for (const std::string& line : platform::splitLines(symbolsReport, platform::LastPiece::DropIfEmpty)) {
    // The four flags are distinct prefixes, so a line adds to at most one number.
    for (const auto& [flag, number] : kinds) {
      if (line.starts_with(flag)) {
        ++(report.numbers.*number);
      }
    }
    // The last three flags are tested as a chain, so one line counts for at most one of them.
    if (line.starts_with("[Soname_changed] ")) {
      ++report.sonameChanges;
    } else if (line.starts_with("[Removed_private] ")) {
      ++report.privateRemoved;
    } else if (line.starts_with("[Symbols_only] ")) {
      report.symbolsOnly = true;
    }
  }
  return report;
}

std::string abiNotesText(const AbiVerdicts& verdicts) {
  std::vector<std::string> notes;
  const std::pair<const char*, int> counted[] = {
      {"不兼容变动", verdicts.incompatible},
      {"SONAME变更", verdicts.sonameChanges},
      {"私有符号删除", verdicts.privateRemoved},
      {"abidiff失败", verdicts.failedComparisons},
  };
  // A zero count leaves its note out. With nothing to note, the result is "".
  for (const auto& [text, number] : counted) {
    if (number != 0) {
      notes.push_back(std::string(text) + ":" + std::to_string(number) + "个");
    }
  }
  if (verdicts.symbolsOnly) {
    notes.emplace_back("仅符号");
  }
  return platform::join(notes, ";");
}

JoinedCounts readJoinedReport(const std::string& content) {
  JoinedCounts counts;
  for (const std::string& line : platform::splitLines(content, platform::LastPiece::DropIfEmpty)) {
    // Reads lines of the form "[verdict] : … (library)". "[x] : foo (libfoo.so.1 -> libfoo.so.2)"
    // gives the verdict "x" and that library, with sonameChanged set. Lines of any other shape are
    // skipped.
    const std::size_t verdictEnd = line.find("] : ");
    const std::size_t open = line.find(" (", verdictEnd);
    const std::size_t close = line.find(')', open);
    if (!line.starts_with('[') || verdictEnd == std::string::npos || open == std::string::npos ||
        close == std::string::npos) {
      continue;
    }
    JoinedLine judged;
    judged.verdict = line.substr(1, verdictEnd - 1);
    judged.library = line.substr(open + 2, close - open - 2);
    judged.sonameChanged = judged.library.find(" -> ") != std::string::npos;
    // Each verdict is counted, and it is counted again under breaks when isJoinedBreak judges the
    // line a break.
    ++counts.verdicts[judged.verdict];
    if (isJoinedBreak(judged)) {
      ++counts.breaks[judged.verdict];
    }
    // "-" stands for no library. The set keeps each library once, however many lines name it.
    if (judged.library != "-") {
      counts.libraries.insert(judged.library);
    }
  }
  return counts;
}

std::string joinedCountsText(const std::map<std::string, int>& counts) {
  std::string text;
  // The map gives its verdicts in key order, and each part ends with "个;". An empty map gives "".
  for (const auto& [verdict, count] : counts) {
    text += verdict + ":" + std::to_string(count) + "个;";
  }
  return text;
}
