// Opens a workbook file, reads its cells, changes one and saves it. The first
// byte picks the input's form: the archive's bytes as they are, or the texts of
// the usual XML parts separated by NUL bytes, stored into a fresh archive so
// that the mutations reach the XML readers rather than the zip checksums.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/xlsx/workbook.h"

namespace {

const char* const kPartNames[] = {
    "[Content_Types].xml",
    "_rels/.rels",
    "xl/workbook.xml",
    "xl/_rels/workbook.xml.rels",
    "xl/worksheets/sheet1.xml",
    "xl/sharedStrings.xml",
    "xl/styles.xml",
    "xl/worksheets/sheet2.xml",
    "xl/worksheets/_rels/sheet1.xml.rels",
};

std::string scratchPath(const char* suffix) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/kit-fuzz-" + std::to_string(::getpid()) + suffix;
}

bool writeRaw(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

bool writeParts(const std::string& path, const std::uint8_t* data, std::size_t size) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    return false;
  }
  // libzip copies from these buffers only at zip_close, so they must outlive it.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < std::size(kPartNames)) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    zip_source_t* source = zip_source_buffer(archive, parts[i].data(), parts[i].size(), 0);
    const zip_int64_t index = source ? zip_file_add(archive, kPartNames[i], source, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  return zip_close(archive) == 0;
}

void exercise(platform::xlsx::Workbook& workbook, const std::string& savedPath) {
  const std::vector<std::string> names = workbook.sheetNames();
  for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
    for (const char* cell : {"A1", "B2", "C3", "AA10"}) {
      (void)workbook.cellText(names[i], cell);
    }
  }
  if (names.empty()) {
    return;
  }
  if (!workbook.setCellText(names[0], "A1", "fuzz")) {
    return;
  }
  if (!workbook.save(savedPath)) {
    return;
  }
  // What the layer saved it must open again, with the change in place.
  auto reopened = platform::xlsx::Workbook::open(savedPath);
  if (!reopened) {
    std::abort();
  }
  auto text = reopened->cellText(names[0], "A1");
  if (!text || *text != "fuzz") {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  static const std::string inputPath = scratchPath(".xlsx");
  static const std::string savedPath = scratchPath("-saved.xlsx");
  const bool written =
      data[0] % 2 == 0 ? writeRaw(inputPath, data + 1, size - 1) : writeParts(inputPath, data + 1, size - 1);
  if (written) {
    if (auto workbook = platform::xlsx::Workbook::open(inputPath)) {
      exercise(*workbook, savedPath);
    }
  }
  std::remove(inputPath.c_str());
  std::remove(savedPath.c_str());
  return 0;
}
