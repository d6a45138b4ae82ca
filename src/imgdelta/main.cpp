// imgdelta: lists the packages that installation images preinstall, diffs two
// images, and keeps a workbook of both across runs.
#include <iostream>
#include <string>
#include <vector>

#include "imgdelta/console_modes.h"
#include "imgdelta/settings.h"
#include "imgdelta/workbook_mode.h"
#include "platform/file_util.h"
#include "platform/run_lock.h"

namespace {

// Returns the lock file of a workbook: hidden, beside the file a save really
// replaces (a symbolic link's final target), so every name of one workbook
// shares one lock and no save ever replaces the lock file itself.
std::string workbookLockPath(const std::string& xlsxName) {
  const std::string target = platform::followLinks(xlsxName).value_or(xlsxName);
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? "." + target + ".lock"
                                    : target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".lock";
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = loadSettings();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    manPage();
    return 0;
  }
  if (arguments.back() == "xlsx") {
    arguments.pop_back();
    // Two runs on one workbook would each save what they read and lose the
    // other's block. Where no lock file can be made, no workbook can be saved
    // either, and the save says why.
    const auto lock = platform::RunLock::acquire(workbookLockPath(settings.xlsxName));
    if (!lock && lock.error().heldByAnother) {
      std::cout << "[error]: one run at a time per workbook: " << lock.error().message << "\n" << std::flush;
      return 1;
    }
    return runWorkbookMode(arguments, settings);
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
