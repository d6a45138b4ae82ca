/*
 * Reads the symbols a Debian package declares in its symbols control file. readPackageSymbolsFile
 * streams the control archive with dpkg-deb, tarMember pulls the "symbols" member out of the tar
 * bytes, and parseSymbolsFile turns it into the symbol names of each library.
 */
#include "surfscan/abi_symbols_file.h"

#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

// Reads "(tag|tag)(tag)\"name@version\" minver" or "name@version minver".
std::string symbolOfLine(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  // Skips each parenthesised tag group; an unclosed group makes the line yield no symbol.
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
  // A quoted name may hold blanks, so it runs to the closing quote.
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
    // '#' lines are comments, '*' lines are meta-information fields and '|' lines alternative
    // dependencies; none names a symbol.
    if (line.empty() || line[0] == '#' || line[0] == '*' || line[0] == '|') {
      continue;
    }
    if (line[0] == ' ' || line[0] == '\t') {
      if (const std::string symbol = symbolOfLine(line); !library.empty() && !symbol.empty()) {
        symbols[library].insert(symbol);
      }
      continue;
    }
    // A library line starts with its SONAME: "libfoo.so.1 libfoo1 #MINVER#" gives "libfoo.so.1".
    // Indexing creates the entry even when no symbols follow, and symbol lines before any library
    // line are dropped.
    library = line.substr(0, line.find_first_of(" \t"));
    symbols[library];
  }
  return symbols;
}

std::string tarMember(const std::string& archive, const std::string& name) {
  constexpr std::size_t kBlock = 512;
  constexpr std::size_t kSizeField = 124;
  constexpr std::size_t kSizeLength = 12;
  constexpr std::size_t kTypeField = 156;
  // Each tar member is a 512-byte header followed by its data padded to whole blocks. The size is
  // octal text at offset 124, 12 bytes long, and characters that are not octal digits (blanks,
  // NUL) are skipped: "00000001750" is 1000 bytes, which take (1000 + 511) / 512 * 512 = 1024
  // bytes.
  for (std::size_t at = 0; at + kBlock <= archive.size();) {
    const std::string_view header(archive.data() + at, kBlock);
    const std::string_view member = header.substr(0, header.find('\0'));
    if (member.empty()) {
      break;  // the end-of-archive blocks
    }
    std::size_t size = 0;
    for (const char digit : header.substr(kSizeField, kSizeLength)) {
      if (digit >= '0' && digit <= '7') {
        size = size * 8 + static_cast<std::size_t>(digit - '0');
      }
    }
    const char type = header[kTypeField];
    at += kBlock;
    // Only regular files count, named "symbols" or "./symbols".
    if ((type == '0' || type == '\0') && (member == name || member == "./" + name)) {
      // A member cut short by the end of the archive yields nothing.
      return at + size <= archive.size() ? archive.substr(at, size) : "";
    }
    at += (size + kBlock - 1) / kBlock * kBlock;
  }
  return "";
}

SymbolsFile readPackageSymbolsFile(const std::string& packageFile) {
  // The control archive streamed whole costs one start; "--info FILE symbols"
  // unpacks it with tar into a directory and removes it again.
  platform::ProcessRequest request;
  request.argv = {"/usr/bin/dpkg-deb", "--ctrl-tarfile", packageFile};
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  // When dpkg-deb fails, the package declares no symbols.
  if (!result.succeeded()) {
    return {};
  }
  return parseSymbolsFile(tarMember(result.output, "symbols"));
}
