// Feeds every line of the input to the JSON line decoder and to the two
// readers built on it: tag lines and API document lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/json_decoder.h"
#include "platform/text.h"
#include "surfscan/api_document.h"
#include "surfscan/ctags_tag.h"

namespace {

bool sameFunctions(const std::vector<Function>& a, const std::vector<Function>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Uniquefunname != b[i].Uniquefunname || a[i].Funname != b[i].Funname ||
        a[i].Returntype != b[i].Returntype || a[i].Args != b[i].Args) {
      return false;
    }
  }
  return true;
}

bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Name != b[i].Name || a[i].Fields != b[i].Fields) {
      return false;
    }
  }
  return true;
}

void decodeLine(const std::string& line) {
  // The repair of stray bytes must be complete: repairing twice changes nothing.
  const std::string repaired = platform::sanitizeUtf8(line);
  if (platform::sanitizeUtf8(repaired) != repaired) {
    std::abort();
  }

  if (const auto parsed = platform::parseJsonLine(line)) {
    for (const char* name : {"name", "Name", "FilePath", "Functions", "Records", "kind"}) {
      (void)platform::findMember(*parsed, name);
      (void)platform::memberString(*parsed, name);
      (void)platform::memberStringList(*parsed, name);
    }
  }
  (void)decodeCTag(line);

  // What the reader took from a line, written again, reads back the same.
  const HeaderApi file = decodeHeaderApi(line);
  const std::string encoded = encodeHeaderApi(HeaderApi{file.FilePath, file.Functions, file.Records});
  const HeaderApi again = decodeHeaderApi(encoded);
  if (again.FilePath != file.FilePath || !sameFunctions(again.Functions, file.Functions) ||
      !sameRecords(again.Records, file.Records)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : platform::splitLines(text + "\n", platform::LastPiece::DropUnterminated)) {
    decodeLine(line);
  }
  return 0;
}
