// surfscan: checks the API or ABI of packages between two versions and
// gathers the reports into a workbook.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "platform/option_parser.h"
#include "surfscan/abi_check.h"
#include "surfscan/api_check.h"
#include "surfscan/change_list.h"
#include "surfscan/gen_xlsx.h"
#include "surfscan/package_tool.h"
#include "surfscan/run_status.h"
#include "surfscan/system_reason.h"
#include "surfscan/usage.h"
#include "surfscan/workspace.h"

namespace {

void runChangeList(const platform::OptionParser& parser, const std::string& path, const std::string& mode) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    std::cout << "stat " << path << ": " << systemReason(errno) << std::endl;
    usage(parser);
    markRunFailed();
    return;
  }
  if (mode == "abi") {
    abicheck_file_main(path);
  } else if (mode == "api" || mode.empty()) {
    surfscan_file_main(path);
  } else {
    usage(parser);
  }
}

void runSinglePackage(const platform::OptionParser& parser, const std::string& mode, const std::string& name,
                      const std::string& oldVersion, const std::string& newVersion) {
  if (mode == "abi") {
    initWorkSpace(workSpace());
    abicheck_deb_main(name, oldVersion, newVersion);
  } else if (mode == "api" || mode.empty()) {
    initWorkSpace(workSpace());
    surfscan_sou_main(name, oldVersion, newVersion);
  } else {
    usage(parser);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* tool = std::getenv("SURFSCAN_APT_TOOL");
  setPackageTool(tool != nullptr ? tool : "");

  platform::OptionParser parser;
  declareOptions(parser);
  switch (parser.parse(argc, argv)) {
  case platform::ParseStatus::Ok:
    break;
  case platform::ParseStatus::HelpRequested:
    usage(parser);
    return 0;
  case platform::ParseStatus::Error:
    std::cerr << parser.message() << '\n';
    usage(parser);
    return 2;
  }

  const std::string mode = parser.getString("mode");
  const std::string name = parser.getString("pkgname");
  const std::string oldVersion = parser.getString("oldversion");
  const std::string newVersion = parser.getString("newversion");
  const std::string changeList = parser.getString("filename");
  const std::string reportLocation = parser.getString("xlsx");
  if (parser.getSwitch("h") ||
      (changeList.empty() && name.empty() && oldVersion.empty() && newVersion.empty() && reportLocation.empty())) {
    usage(parser);
    return 0;
  }

  if (!changeList.empty()) {
    runChangeList(parser, changeList, mode);
  } else if (!name.empty() && !oldVersion.empty() && !newVersion.empty()) {
    runSinglePackage(parser, mode, name, oldVersion, newVersion);
  }
  if (!reportLocation.empty()) {
    genExcelReport(reportLocation);
  }
  // A failed check is never reported as success.
  return runFailed() ? 1 : 0;
}
