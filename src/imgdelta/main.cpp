// imgdelta: lists the packages that installation images preinstall, diffs two
// images, and keeps a workbook of both across runs.
#include <string>
#include <vector>

#include "imgdelta/console_modes.h"
#include "imgdelta/gen_excel_report.h"
#include "imgdelta/settings.h"

int main(int argc, char** argv) {
  const Settings settings = loadSettings();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    manPage();
    return 0;
  }
  if (arguments.back() == "xlsx") {
    arguments.pop_back();
    return genExcelReport(arguments, settings);
  }
  if (arguments.size() == 1) {
    return showIsoPkgList(arguments[0], settings);
  }
  if (arguments.size() == 2) {
    return showIsoPkgDiff(arguments[0], arguments[1], settings);
  }
  manPage();
  return 0;
}
