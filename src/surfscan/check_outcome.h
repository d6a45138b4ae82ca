#pragma once

#include <string>
#include <utility>
#include <vector>

#include "surfscan/run_outcome.h"

// What one package's check found.
enum class CheckOutcome {
  Unchanged,
  Changed,
  Incompatible,  // changed, and users of the old version break
  Failed,
};

// The report files a package's check appends to, measured before it runs, so
// that what it found is told by what it appended (reports are never
// truncated; a forked check starts from an empty workspace).
class ReportMark {
public:
  // Marks report/api/<name>.txt: a check that appended to it found changes.
  static ReportMark api(const std::string& name);
  // Marks report/abi/<name>/: added or removed objects, or a comparison whose
  // report lists a change, are changes; an appended Incompatible.txt makes them
  // incompatible.
  static ReportMark abi(const std::string& name);

  // Returns what the check found, from its verdict and what it appended since the mark.
  CheckOutcome outcome(Verdict verdict) const;

private:
  enum class Kind { Api, Abi };
  ReportMark(Kind kind, std::string directory, std::vector<std::pair<std::string, long long>> sizes);
  long long grownBy(const std::string& file) const;
  std::string appendedTo(const std::string& file) const;

  Kind m_kind;
  std::string m_directory;
  std::vector<std::pair<std::string, long long>> m_sizes;  // file name -> size at the mark
};
