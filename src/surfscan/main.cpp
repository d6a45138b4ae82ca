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
#include "surfscan/run_outcome.h"
#include "surfscan/system_reason.h"
#include "surfscan/usage.h"

namespace {

Outcome<Verdict> runChangeList(const platform::OptionParser& parser, const std::string& path, const std::string& mode) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    std::cout << "stat " << path << ": " << systemReason(errno) << std::endl;
    usage(parser);
    return Verdict::Failed;
  }
  if (mode == "abi") {
    return abicheck_file_main(path);
  }
  if (mode == "api" || mode.empty()) {
    return surfscan_file_main(path);
  }
  usage(parser);
  return Verdict::Passed;
}

Outcome<Verdict> runSinglePackage(const platform::OptionParser& parser, const std::string& mode,
                                  const std::string& name, const std::string& oldVersion,
                                  const std::string& newVersion) {
  if (mode == "abi") {
    return abicheck_deb_main(name, oldVersion, newVersion);
  }
  if (mode == "api" || mode.empty()) {
    return surfscan_sou_main(name, oldVersion, newVersion);
  }
  usage(parser);
  return Verdict::Passed;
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

  Outcome<Verdict> checked = Verdict::Passed;
  if (!changeList.empty()) {
    checked = runChangeList(parser, changeList, mode);
  } else if (!name.empty() && !oldVersion.empty() && !newVersion.empty()) {
    checked = runSinglePackage(parser, mode, name, oldVersion, newVersion);
  }
  if (!checked) {
    return reportStop(checked.error());
  }
  if (!reportLocation.empty()) {
    if (const Outcome<void> built = genExcelReport(reportLocation); !built) {
      return reportStop(built.error());
    }
  }
  // A failed check is never reported as success.
  return *checked == Verdict::Failed ? 1 : 0;
}
