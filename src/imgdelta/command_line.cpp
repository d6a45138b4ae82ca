#include "imgdelta/command_line.h"

#include "imgdelta/console_modes.h"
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

Outcome<std::string> runWorkbookModeLocked(const std::vector<std::string>& paths, const Settings& settings) {
  // Two runs on one workbook would each save what they read and lose the
  // other's block. Where no lock file can be made, no workbook can be saved
  // either, and the save says why.
  const auto lock = platform::RunLock::acquire(workbookLockPath(settings.xlsxName));
  if (!lock && lock.error().heldByAnother) {
    return stopWith("[error]: one run at a time per workbook: " + lock.error().message + "\n");
  }
  if (Outcome<void> done = runWorkbookMode(paths, settings); !done) {
    return tl::unexpected(done.error());
  }
  return std::string();
}

Outcome<std::string> runMode(std::vector<std::string> arguments, const Settings& settings) {
  if (!arguments.empty() && arguments.back() == "xlsx") {
    arguments.pop_back();
    return runWorkbookModeLocked(arguments, settings);
  }
  if (arguments.size() == 1) {
    return showIsoPkgList(arguments[0], settings);
  }
  if (arguments.size() == 2) {
    return showIsoPkgDiff(arguments[0], arguments[1], settings);
  }
  return helpText();
}

}  // namespace

platform::RunEnd runImgdelta(std::vector<std::string> arguments, const Settings& settings) {
  Outcome<std::string> output = runMode(std::move(arguments), settings);
  if (!output) {
    return {std::move(output.error().text), "", 1};
  }
  return {std::move(*output), "", 0};
}
