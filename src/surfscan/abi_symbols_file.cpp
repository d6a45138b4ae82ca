#include "surfscan/abi_symbols_file.h"

#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

// Reads "(tag|tag)(tag)\"name@version\" minver" or "name@version minver".
std::string symbolOfLine(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  while (at != std::string::npos && at < line.size() && line[at] == '(') {
    const std::size_t close = line.find(')', at);
    if (close == std::string::npos) {
      return "";
    }
    at = close + 1;
  }
  if (at == std::string::npos || at >= line.size()) {
    return "";
  }
  if (line[at] == '"') {
    const std::size_t close = line.find('"', at + 1);
    return close == std::string::npos ? "" : line.substr(at + 1, close - at - 1);
  }
  const std::size_t end = line.find_first_of(" \t", at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

SymbolsFile parseSymbolsFile(const std::string& content) {
  SymbolsFile symbols;
  std::string library;
  for (const std::string& line : platform::splitLines(content, platform::LastPiece::Keep)) {
    if (line.empty() || line[0] == '#' || line[0] == '*' || line[0] == '|') {
      continue;
    }
    if (line[0] == ' ' || line[0] == '\t') {
      if (const std::string symbol = symbolOfLine(line); !library.empty() && !symbol.empty()) {
        symbols[library].insert(symbol);
      }
      continue;
    }
    library = line.substr(0, line.find_first_of(" \t"));
    symbols[library];
  }
  return symbols;
}

SymbolsFile readPackageSymbolsFile(const std::string& packageFile) {
  platform::ProcessRequest request;
  request.argv = {"/usr/bin/dpkg-deb", "--info", packageFile, "symbols"};
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  // dpkg-deb exits non-zero for a package without the file: no symbols file.
  if (!result.succeeded()) {
    return {};
  }
  return parseSymbolsFile(result.output);
}
