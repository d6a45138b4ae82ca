// surfscan: checks the API or ABI of packages between two versions and
// gathers the reports into a workbook.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "platform/option_parser.h"
#include "platform/run_lock.h"
#include "surfscan/abi_check.h"
#include "surfscan/api_change_list.h"
#include "surfscan/api_check.h"
#include "surfscan/check_tally.h"
#include "surfscan/command_options.h"
#include "surfscan/console_log.h"
#include "surfscan/joined_check.h"
#include "surfscan/package_tool.h"
#include "surfscan/parallel_checks.h"
#include "surfscan/release_change_list.h"
#include "surfscan/report_shards.h"
#include "surfscan/report_workbook.h"
#include "surfscan/run_outcome.h"

namespace {

// Beside the workspace directories, in the current directory; gone after the run.
const char* const kWorkspaceLock = ".surfscan.lock";

// The usage header; usage() appends the parser's option listing after the closing "Options:" line.
// It names the SURFSCAN_APT_TOOL setting that packageToolFrom reads in main.
const char* const kUsageText =
    "Usage : \n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan [--mode api/abi] --pkgname pkgname --oldversion oldversion --newversion "
    "newversion [--xlsx url]\n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan [--mode api/abi] --filename filename [--xlsx url]\n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan --xlsx url\n"
    "\n"
    "ENV:\n"
    "\tSURFSCAN_APT_TOOL   指定下载工具，执行 $SURFSCAN_APT_TOOL download xxx, $SURFSCAN_APT_TOOL source xxx "
    "拉取源码包和二进制包。默认值: apt\n"
    "\n"
    "Options:\n";

// Writes the usage text and the option listing to standard error.
void usage(const platform::OptionParser& parser) {
  // Standard output is flushed first so that console lines still buffered there come out before
  // the usage text on standard error.
  std::cout.flush();
  std::cerr << kUsageText << parser.listing() << std::flush;
}

// Runs the checks of a change list; tally gets their counts when the list was read.
Outcome<Verdict> runChangeList(const platform::OptionParser& parser, const std::string& tool, const std::string& path,
                               const std::string& mode, long long jobs, const AbiCheckOptions& abiOptions,
                               std::optional<CheckTally>& tally) {
  // A change list that cannot be stat'ed is a Failed verdict, not a stop. The tally stays empty,
  // so main prints no summary line and exits 1, though a requested workbook is still written.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    std::cout << "stat " << path << ": " << systemReason(errno) << std::endl;
    usage(parser);
    return Verdict::Failed;
  }
  // Each known mode overwrites this value. An unknown mode returns before it is read.
  Outcome<std::optional<CheckTally>> checked = std::nullopt;
  // "abi" checks binaries with checkAbiChangeList. "api" or no mode checks each package's source
  // API. "both" runs the joined check per package. The lambdas capture tool by reference, which is
  // safe because they run within this call.
  if (mode == "abi") {
    checked = checkAbiChangeList(tool, path, jobs, abiOptions);
  } else if (mode == "api" || mode.empty()) {
    checked = checkApiChangeList(
        tool, path, jobs,
        [&tool](const std::string& name, const std::string& oldVersion, const std::string& newVersion) {
          return checkSourceApi(tool, name, oldVersion, newVersion);
        });
  } else if (mode == "both") {
    checked = checkApiChangeList(
        tool, path, jobs,
        [&tool, abiOptions](const std::string& name, const std::string& oldVersion, const std::string& newVersion) {
          return checkSourceJoined(tool, name, oldVersion, newVersion, abiOptions);
        });
  } else {
    usage(parser);
    return Verdict::Passed;
  }
  // A stop from the list check passes through unchanged and leaves tally unset.
  if (!checked) {
    return tl::unexpected(checked.error());
  }
  // A list that was not read yields an empty optional and counts as Failed. Otherwise the tally's
  // own verdict decides.
  tally = *checked;
  return tally ? tally->verdict() : Verdict::Failed;
}

// The same mode dispatch for one package named on the command line. The ABI check receives the
// name twice, as the package on both sides.
Outcome<Verdict> runSinglePackage(const platform::OptionParser& parser, const std::string& tool,
                                  const std::string& mode, const std::string& name, const std::string& oldVersion,
                                  const std::string& newVersion, const AbiCheckOptions& abiOptions) {
  if (mode == "abi") {
    return checkBinaryAbi(tool, name, oldVersion, name, newVersion, abiOptions);
  }
  if (mode == "api" || mode.empty()) {
    return checkSourceApi(tool, name, oldVersion, newVersion);
  }
  if (mode == "both") {
    return checkSourceJoined(tool, name, oldVersion, newVersion, abiOptions);
  }
  usage(parser);
  return Verdict::Passed;
}

// Writes the change list between two apt configurations, when asked for one.
std::optional<int> runReleaseChangeList(const platform::OptionParser& parser) {
  const std::string from = parser.getString("changelist-from");
  const std::string to = parser.getString("changelist-to");
  const std::string selection = parser.getString("select");
  // None of the three options given means this mode was not asked for, so main goes on to the
  // checks.
  if (from.empty() && to.empty() && selection.empty()) {
    return std::nullopt;
  }
  std::string misuse;
  // For example, "--select libs" alone leaves from empty and is refused here. Misuse exits 2, like
  // a parse error.
  if (from.empty() || to.empty()) {
    misuse = "-changelist-from and -changelist-to go together";
  } else if (!selection.empty() && selection != "libs") {
    misuse = "invalid value \"" + selection + "\" for flag -select: only libs";
  }
  if (!misuse.empty()) {
    std::cerr << misuse << '\n';
    usage(parser);
    return 2;
  }
  // An empty selection lists every changed package. "libs" keeps only library changes.
  const Outcome<void> written =
      writeReleaseChangeList(from, to, selection.empty() ? ReleaseSelection::All : ReleaseSelection::Libraries);
  return written ? 0 : reportStop(written.error());
}

}  // namespace

int main(int argc, char** argv) {
  // An unset or empty SURFSCAN_APT_TOOL gives "apt".
  const std::string tool = packageToolFrom(std::getenv("SURFSCAN_APT_TOOL"));

  platform::OptionParser parser;
  declareSurfscanOptions(parser);
  // Help exits 0. A parse error prints the parser's message and usage, then exits 2.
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

  const long long jobs = parser.getInteger("jobs");
  // The job count is checked before any mode runs, so even -merge refuses a bad -jobs.
  if (jobs < 1 || jobs > kMaxJobs) {
    std::cerr << "invalid value \"" << jobs << "\" for flag -jobs: not between 1 and " << kMaxJobs << '\n';
    usage(parser);
    return 2;
  }
  // -merge combines the shard reports named by the remaining arguments and ends the run. With -h
  // set, this is skipped and usage is shown below.
  if (const std::string destination = parser.getString("merge"); !destination.empty() && !parser.getSwitch("h")) {
    const Outcome<void> merged = mergeShardReports(destination, parser.arguments());
    return merged ? 0 : reportStop(merged.error());
  }

  if (!parser.getSwitch("h")) {
    if (const std::optional<int> status = runReleaseChangeList(parser)) {
      return *status;
    }
  }

  const std::string mode = parser.getString("mode");
  const std::string name = parser.getString("pkgname");
  const std::string oldVersion = parser.getString("oldversion");
  const std::string newVersion = parser.getString("newversion");
  const std::string changeList = parser.getString("filename");
  const std::string reportLocation = parser.getString("xlsx");
  // -h, or none of the input options, shows usage and exits 0. -mode alone is not enough.
  if (parser.getSwitch("h") ||
      (changeList.empty() && name.empty() && oldVersion.empty() && newVersion.empty() && reportLocation.empty())) {
    usage(parser);
    return 0;
  }

  // A single-package check needs all three of name, old version and new version.
  const bool checksPackage = !name.empty() && !oldVersion.empty() && !newVersion.empty();
  std::optional<platform::RunLock> workspaceLock;
  if (!changeList.empty() || checksPackage || !reportLocation.empty()) {
    // Two runs in one workspace would fetch into the same trees and append to
    // the same reports: one at a time. A directory that cannot take the lock
    // file cannot take the run's files either, and their writes say why.
    auto locked = platform::RunLock::acquire(kWorkspaceLock);
    // The lock lives in workspaceLock until main returns. Stale scratch roots are removed only
    // once the lock is held, so no live run's scratch is touched. If the lock fails for any reason
    // other than another holder, the run goes on without it.
    if (locked) {
      workspaceLock.emplace(std::move(*locked));
      removeStaleScratch(".");
    } else if (locked.error().heldByAnother) {
      return reportStop({"one run at a time per workspace: " + locked.error().message, StopChannel::Console, 1});
    }
  }

  // With -fail-on-incompatible, the ABI checks receive the option built from that switch.
  const AbiCheckOptions abiOptions{parser.getSwitch("fail-on-incompatible")};
  Outcome<Verdict> checked = Verdict::Passed;
  std::optional<CheckTally> tally;
  // A change list takes precedence over the package options when both are given.
  if (!changeList.empty()) {
    checked = runChangeList(parser, tool, changeList, mode, jobs, abiOptions, tally);
  } else if (checksPackage) {
    checked = runSinglePackage(parser, tool, mode, name, oldVersion, newVersion, abiOptions);
  }
  if (!checked) {
    return reportStop(checked.error());
  }
  // The workbook is built after the checks, whatever their verdict, and it is the only work when
  // -xlsx is given alone.
  if (!reportLocation.empty()) {
    if (const Outcome<void> built = writeReportWorkbook(reportLocation); !built) {
      return reportStop(built.error());
    }
  }
  // Only change-list runs that read their list have a tally, so only they print the summary.
  if (tally) {
    std::cout.flush();
    std::cerr << summaryLine(*tally) << std::endl;
  }
  // A failed check is never reported as success.
  return *checked == Verdict::Failed ? 1 : 0;
}
