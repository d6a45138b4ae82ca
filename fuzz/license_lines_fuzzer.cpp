// Reads a copyright file's licence names, line by line and whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pkgledger/license_lines.h"

namespace {

bool isTrimmed(char c) { return std::string_view("\"'.[],").find(c) != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string_view trimmed = trimLicenseName(text);
  if (!trimmed.empty() && (isTrimmed(trimmed.front()) || isTrimmed(trimmed.back()))) std::abort();
  if (!trimmed.empty() && (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size())) {
    std::abort();
  }

  const std::vector<std::string> names = licenseNamesOf(text);
  for (const std::string& name : names) {
    if (name.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
