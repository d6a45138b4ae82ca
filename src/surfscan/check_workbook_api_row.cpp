#include "surfscan/check_workbook_api_row.h"

// With the first line "foo 1.0 --> foo 2.0" and the name "foo", the text starts after the first
// "foo " and stops at the second, giving "1.0 --> ".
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
  std::size_t lineStart = 0;
  // Using <= also tests the empty piece after a final line feed. That piece never matches a
  // non-empty flag.
  while (lineStart <= content.size()) {
    if (content.compare(lineStart, flag.size(), flag) == 0) {
      ++count;
    }
    const std::size_t lineEnd = content.find('\n', lineStart);
    if (lineEnd == std::string::npos) {
      break;
    }
    lineStart = lineEnd + 1;
  }
  return count;
}

std::string apiChangeCounts(const std::string& content, const std::string& family) {
  const auto count = [&](const std::string& kind) {
    // The family sits between the kind and "_fun": "Add" with "_export" gives "[Add_export_fun]".
    return std::to_string(countFlagLines(content, "[" + kind + family + "_fun]"));
  };
  return "新增接口:" + count("Add") + ";修改接口:" + count("Chg") + ";删除接口:" + count("Del");
}
