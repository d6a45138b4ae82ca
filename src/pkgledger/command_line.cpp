#include "pkgledger/command_line.h"

#include <optional>

#include "pkgledger/diff_command.h"
#include "pkgledger/record_jobs.h"
#include "pkgledger/report.h"
#include "platform/contained_file.h"
#include "platform/logger.h"
#include "platform/run_lock.h"
#include "platform/text.h"

namespace {

// In the current directory, beside the report; gone after the run.
const char* const kDirectoryLock = ".pkgledger.lock";

// Far beyond any real list of packages, far below what memory holds.
constexpr std::size_t kListFileLimit = 256 * 1024 * 1024;

// Ends every run that gathered records: a run with failures must not end like a clean one.
std::string summaryLine(const std::vector<sourceInfo>& records) {
  std::size_t sources = 0;
  std::size_t licences = 0;
  for (const sourceInfo& record : records) {
    sources += record.Failures.source ? 1 : 0;
    licences += record.Failures.licences ? 1 : 0;
  }
  return "Summary: " + std::to_string(records.size()) + " packages, " + std::to_string(sources) +
         " failed source look-ups, " + std::to_string(licences) + " failed licence fetches\n";
}

// The end of a run that did nothing: a message, the usage text, and status.
platform::RunEnd usageEnd(const platform::OptionParser& parser, const std::string& message, int status) {
  return {"", message + usageText(parser), status};
}

// The end of a run stopped before its work by a logger line.
platform::RunEnd loggedEnd(const std::string& message) { return {"", platform::formatLogLine(message), 1}; }

}  // namespace

void declarePkgledgerOptions(platform::OptionParser& parser) {
  parser.addString("diff",
                   "this inventory compared with the one after it: -diff OLD NEW (JSON report, SPDX or "
                   "CycloneDX file of pkgledger).");
  parser.addSwitch("h", "this help.");
  parser.addString("filename", "this SourceList or PackageList.");
  parser.addInteger("jobs", "this many packages gathered at once (1 to 32); the report is the same for any number.", 1);
  parser.addString("output", "this output type: yaml, json, xlsx, spdx or cyclonedx.", "yaml");
}

std::string usageText(const platform::OptionParser& parser) {
  return "Usage:\n\tpkgledger [-h] [-filename filename] [-jobs N] [-output yaml/json/xlsx/spdx/cyclonedx]\n"
         "\tpkgledger [-output json/xlsx] -diff OLD NEW\n\n"
         "Options:\n" +
         parser.listing() +
         "\nEnvironment:\n"
         "  PKGLEDGER_PURL_VENDOR\n"
         "    \tthe vendor in the package URLs of spdx and cyclonedx (default: ID of /etc/os-release).\n"
         "  SOURCE_DATE_EPOCH\n"
         "    \tthe creation time of spdx and cyclonedx, in seconds since 1970 (default: now).\n"
         "  KIT_PROGRESS\n"
         "    \t1: a progress line per package on standard error; 0: none (default: when standard error is a "
         "terminal).\n";
}

std::vector<std::string> splitListLines(std::string_view content) {
  while (!content.empty() && content.back() == '\n') {
    content.remove_suffix(1);
  }
  return platform::splitLines(content, platform::LastPiece::Keep);
}

platform::Result<std::vector<std::string>> readListFile(const std::string& path) {
  auto content = platform::readRegularFile(path, kListFileLimit);
  if (!content) {
    return tl::unexpected(content.error());
  }
  return splitListLines(*content);
}

platform::RunEnd runPkgledger(const std::vector<std::string>& args) {
  platform::OptionParser parser;
  declarePkgledgerOptions(parser);
  switch (parser.parse(args)) {
  case platform::ParseStatus::Ok:
    break;
  case platform::ParseStatus::HelpRequested:
    return usageEnd(parser, "", 0);
  case platform::ParseStatus::Error:
    return usageEnd(parser, parser.message() + "\n", 2);
  }
  const std::string filename = parser.getString("filename");
  if (!parser.getSwitch("h") && !parser.getString("diff").empty()) {
    return runInventoryDiff(parser.getString("diff"), parser.arguments(), parser.getString("output"));
  }
  if (parser.getSwitch("h") || filename.empty()) {
    return usageEnd(parser, "", 0);
  }
  const long long jobs = parser.getInteger("jobs");
  if (jobs < 1 || jobs > kMaxJobs) {
    return usageEnd(parser,
                    "invalid value \"" + std::to_string(jobs) + "\" for flag -jobs: not between 1 and " +
                        std::to_string(kMaxJobs) + "\n",
                    2);
  }

  // Two runs in one directory would share licence working directories and the
  // report. A directory that cannot take the lock file cannot take the report
  // either, and its write says why.
  const auto lock = platform::RunLock::acquire(kDirectoryLock);
  if (!lock && lock.error().heldByAnother) {
    return loggedEnd("[ERROR] one run at a time per directory: " + lock.error().message);
  }
  const auto lines = readListFile(filename);
  if (!lines) {
    return {lines.error().message + "\n", "", 1};
  }
  const auto plan = planReport(parser.getString("output"));
  if (!plan) {
    return loggedEnd(plan.error().message);
  }
  const auto progress = platform::ProgressLines::fromEnvironment();
  const auto records = gatherRecords(*lines, static_cast<int>(jobs), progress);
  if (!records) {
    // A full disk: a report without the licences it could not fetch would read as complete.
    return loggedEnd("[ERROR] stopped, " + reportFileName(plan->output) +
                     " left as it was: " + records.error().message);
  }
  platform::RunEnd end;
  if (const platform::Result<void> written = reportData(*records, *plan); !written) {
    // The workbook's failure has always been a plain line on standard output.
    if (plan->output == "xlsx") {
      end.standardOutput = written.error().message + "\n";
    } else {
      end.standardError = platform::formatLogLine(written.error().message);
    }
    end.status = 1;
  }
  if (const std::optional<std::string> note = unknownFormNote(plan->output)) {
    end.standardError += platform::formatLogLine(*note);
  }
  end.standardError += summaryLine(*records);
  return end;
}
