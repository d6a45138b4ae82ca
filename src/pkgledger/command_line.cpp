#include "pkgledger/command_line.h"

#include <cstdio>

#include "pkgledger/report.h"
#include "pkgledger/source_record.h"
#include "platform/contained_file.h"
#include "platform/text.h"

namespace {

// Far beyond any real list of packages, far below what memory holds.
constexpr std::size_t kListFileLimit = 256 * 1024 * 1024;

void printUsage(const platform::OptionParser& parser) { std::fputs(usageText(parser).c_str(), stderr); }

}  // namespace

void declareOptions(platform::OptionParser& parser) {
  parser.addSwitch("h", "this help.");
  parser.addString("filename", "this SourceList or PackageList.");
  parser.addString("output", "this output type.", "yaml");
}

std::string usageText(const platform::OptionParser& parser) {
  return "Usage:\n\tpkgledger [-h] [-filename filename] [-output yaml/json/xlsx]\n\nOptions:\n" + parser.listing();
}

std::vector<std::string> splitListLines(std::string_view content) {
  while (!content.empty() && content.back() == '\n') {
    content.remove_suffix(1);
  }
  return platform::splitLines(content, platform::LastPiece::Keep);
}

platform::Result<std::vector<std::string>> readListFile(const std::string& path) {
  auto content = platform::readRegularFile(path, kListFileLimit);
  if (!content) {
    return tl::unexpected(content.error());
  }
  return splitListLines(*content);
}

int runPkgledger(const std::vector<std::string>& args) {
  platform::OptionParser parser;
  declareOptions(parser);
  switch (parser.parse(args)) {
  case platform::ParseStatus::Ok:
    break;
  case platform::ParseStatus::HelpRequested:
    printUsage(parser);
    return 0;
  case platform::ParseStatus::Error:
    std::fprintf(stderr, "%s\n", parser.message().c_str());
    printUsage(parser);
    return 2;
  }
  const std::string filename = parser.getString("filename");
  if (parser.getSwitch("h") || filename.empty()) {
    printUsage(parser);
    return 0;
  }

  const auto lines = readListFile(filename);
  if (!lines) {
    std::printf("%s\n", lines.error().message.c_str());
    return 1;
  }
  std::vector<sourceInfo> records;
  records.reserve(lines->size());
  for (const std::string& line : *lines) {
    records.push_back(getSourceInfo(line));
  }
  return reportData(records, parser.getString("output")) ? 0 : 1;
}
