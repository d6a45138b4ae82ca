#include "pkgledger/report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pkgledger/json_report.h"
#include "pkgledger/xlsx_report.h"
#include "pkgledger/yaml_report.h"
#include "platform/file_util.h"
#include "platform/logger.h"

namespace {

constexpr mode_t kReportMode = 0777;

platform::Result<void> writeReport(const std::string& path, const std::string& content) {
  // The file belongs in the current directory, whatever the -output value holds.
  if (path.find('/') != std::string::npos) {
    return platform::fail("write " + path + ": the report name may not hold a '/'");
  }
  return platform::writeFileAtomically(path, content, kReportMode);
}

platform::Result<void> saveWorkbook(const std::vector<sourceInfo>& records, const std::string& path) {
  auto workbook = buildWorkbook(records);
  if (!workbook) {
    return tl::unexpected(workbook.error());
  }
  // The workbook is saved beside the report and then renamed into place, so
  // the report gets the same permission bits as the text forms.
  std::string temporary = "." + path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    return platform::fail("create " + temporary + ": " + std::strerror(errno));
  }
  ::close(fd);
  auto saved = workbook->save(temporary);
  if (saved) {
    saved = platform::commitTemporaryFile(temporary, path, kReportMode);
  }
  if (!saved) {
    ::unlink(temporary.c_str());
  }
  return saved;
}

}  // namespace

std::string reportFileName(const std::string& output) { return output == "xlsx" ? "report.xlsx" : "report." + output; }

bool reportData(const std::vector<sourceInfo>& records, const std::string& output) {
  const std::string path = reportFileName(output);
  if (output == "xlsx") {
    const auto saved = saveWorkbook(records, path);
    if (!saved) {
      std::printf("%s\n", saved.error().message.c_str());
      std::fflush(stdout);
    }
    return saved.has_value();
  }
  const bool json = output == "json";
  const auto written = writeReport(path, json ? encodeJson(records) : encodeYaml(records));
  if (!written) {
    platform::logLine(written.error().message);
  }
  if (!json && output != "yaml") {
    platform::logLine(output + " parameter undefined, use the default parameter Yaml.");
  }
  return written.has_value();
}
