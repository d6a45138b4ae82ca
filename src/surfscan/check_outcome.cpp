/*
 * Measures a package's report files before its check and judges the outcome from what the check
 * appended to them. An API mark covers one file, report/api/<name>.txt. An ABI mark covers the
 * four lists under report/abi/<name>/. outcome works only from the byte growth since the mark,
 * plus the appended part of Changed.txt.
 */
#include "surfscan/check_outcome.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/file_util.h"
#include "surfscan/check_workbook_rows.h"
#include "surfscan/workspace.h"

namespace {

const char* const kAbiFiles[] = {"Added.txt", "Removed.txt", "Changed.txt", "Incompatible.txt"};

// A file that cannot be stat'ed counts as size 0, so a file that the check creates has grown by
// its whole size.
long long fileSize(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
}

}  // namespace

ReportMark::ReportMark(Kind kind, std::string directory, std::vector<std::pair<std::string, long long>> sizes)
    : m_kind(kind), m_directory(std::move(directory)), m_sizes(std::move(sizes)) {}

ReportMark ReportMark::api(const std::string& name) {
  const std::string directory = workSpaceDir("reportApi");
  const std::string file = name + ".txt";
  return ReportMark(Kind::Api, directory, {{file, fileSize(directory + "/" + file)}});
}

ReportMark ReportMark::abi(const std::string& name) {
  const std::string directory = workSpaceDir("reportAbi") + "/" + name;
  std::vector<std::pair<std::string, long long>> sizes;
  for (const char* file : kAbiFiles) {
    sizes.emplace_back(file, fileSize(directory + "/" + file));
  }
  return ReportMark(Kind::Abi, directory, std::move(sizes));
}

// A file that was never marked is measured from 0.
long long ReportMark::grownBy(const std::string& file) const {
  const auto mark =
      std::find_if(m_sizes.begin(), m_sizes.end(), [&](const auto& entry) { return entry.first == file; });
  const long long before = mark == m_sizes.end() ? 0 : mark->second;
  return fileSize(m_directory + "/" + file) - before;
}

// Returns the last grown bytes of the file's current content: a file marked at 100 bytes that now
// holds 160 gives bytes 100 to 159. min keeps substr in range if the read comes back shorter.
std::string ReportMark::appendedTo(const std::string& file) const {
  const long long grown = grownBy(file);
  if (grown <= 0) {
    return "";
  }
  const std::string content = platform::readWholeFile(m_directory + "/" + file).value_or("");
  const std::size_t from = content.size() - std::min(content.size(), static_cast<std::size_t>(grown));
  return content.substr(from);
}

CheckOutcome ReportMark::outcome(Verdict verdict) const {
  // A failed verdict decides the outcome, whatever the reports grew by.
  if (verdict == Verdict::Failed) {
    return CheckOutcome::Failed;
  }
  if (m_kind == Kind::Api) {
    // An API mark holds just one file, so front is report/api/<name>.txt.
    return grownBy(m_sizes.front().first) > 0 ? CheckOutcome::Changed : CheckOutcome::Unchanged;
  }
  // Incompatible is tested before the other lists, because an incompatible check is also changed.
  if (grownBy("Incompatible.txt") > 0) {
    return CheckOutcome::Incompatible;
  }
  // Changed.txt holds a report for every pair compared, changed or not.
  const bool changed = grownBy("Added.txt") > 0 || grownBy("Removed.txt") > 0 ||
                       listsChange(readSymbolNumbers(appendedTo("Changed.txt")));
  return changed ? CheckOutcome::Changed : CheckOutcome::Unchanged;
}
