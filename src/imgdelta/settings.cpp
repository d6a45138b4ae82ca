/*
 * Turns environment variables into Settings. makeSettings parses raw values (nullptr when unset),
 * so it can run without an environment, and loadSettings feeds it getenv results plus the progress
 * setting. childRequest builds child process requests with the password variable removed from
 * their environment.
 */
#include "imgdelta/settings.h"

#include <cstdlib>
#include <cstring>

#include "platform/progress.h"

namespace {

const char* const kPasswordVariable = "IMGDELTA_PASSWORD";

}  // namespace

std::string xlsxNameFor(const std::string& value) {
  const std::string extension = ".xlsx";
  if (value.empty()) {
    return "镜像预装包报告.xlsx";
  }
  // The size test keeps a bare ".xlsx" from counting as a name, so it becomes ".xlsx.xlsx";
  // "a.xlsx" stays and "a" becomes "a.xlsx".
  if (value.size() > extension.size() && value.ends_with(extension)) {
    return value;
  }
  return value + extension;
}

Settings makeSettings(const char* asRoot, const char* aptTool, const char* password, const char* xlsxName,
                      const char* showRename, const char* changelog) {
  Settings result;
  result.asRoot = asRoot != nullptr && std::strcmp(asRoot, "true") == 0;
  result.aptTool = aptTool != nullptr ? aptTool : "";
  // Either asRoot or a named tool turns detail on.
  result.withDetail = result.asRoot || !result.aptTool.empty();
  result.sudoPassword = password != nullptr ? password : "";
  result.xlsxName = xlsxNameFor(xlsxName != nullptr ? xlsxName : "");
  result.showRename = showRename != nullptr && std::strcmp(showRename, "true") == 0;
  result.changelog = changelog != nullptr && std::strcmp(changelog, "true") == 0;
  return result;
}

Settings loadSettings() {
  Settings settings = makeSettings(std::getenv("IMGDELTA_AS_ROOT"), std::getenv("IMGDELTA_APT_TOOL"),
                                   std::getenv(kPasswordVariable), std::getenv("IMGDELTA_XLSX_NAME"),
                                   std::getenv("IMGDELTA_SHOW_RENAME"), std::getenv("IMGDELTA_CHANGELOG"));
  settings.progress = platform::ProgressLines::fromEnvironment().enabled();
  return settings;
}

platform::ProcessRequest childRequest(std::vector<std::string> argv) {
  platform::ProcessRequest request;
  request.argv = std::move(argv);
  request.unsetEnvironment = {kPasswordVariable};
  return request;
}
