#include "surfscan/check_workbook_rows.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/text.h"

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

}  // namespace

std::string apiVersionChange(const std::string& content, const std::string& name) {
  const std::string firstLine = content.substr(0, content.find('\n'));
  const std::string marker = name + " ";
  const std::size_t at = firstLine.find(marker);
  if (at == std::string::npos) {
    return firstLine;
  }
  const std::size_t start = at + marker.size();
  const std::size_t next = firstLine.find(marker, start);
  return firstLine.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

int countFlagLines(const std::string& content, const std::string& flag) {
  int count = 0;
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
  const std::vector<std::pair<std::string, std::int64_t*>> kinds = {
      {"Added function", &numbers.addedFunctions},
      {"Removed function", &numbers.removedFunctions},
      {"Added variable", &numbers.addedVariables},
      {"Removed variable", &numbers.removedVariables},
  };
  for (const std::string& line : platform::splitLines(changedReport, platform::LastPiece::Keep)) {
    for (const auto& [kind, number] : kinds) {
      if (line.find(kind + " symbol not referenced by debug info:") == std::string::npos &&
          line.find(kind + " symbols not referenced by debug info:") == std::string::npos) {
        continue;
      }
      std::string error;
      if (const auto value = parseDecimal(trimWhiteSpace(line.substr(0, line.find(' '))), error)) {
        *number += *value;
      } else {
        std::cout << error << std::endl;
      }
      break;
    }
  }
  return numbers;
}

std::string symbolNumbersText(const SymbolNumbers& numbers) {
  return "新增函数符号:" + std::to_string(numbers.addedFunctions) +
         "个;删除函数符号:" + std::to_string(numbers.removedFunctions) +
         "个;新增变量符号:" + std::to_string(numbers.addedVariables) +
         "个;删除变量符号:" + std::to_string(numbers.removedVariables) + "个;";
}
