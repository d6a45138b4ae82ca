// ver_is_gt must answer exactly as "dpkg --compare-versions a gt b" does; these
// tests ask dpkg about malformed versions, and dpkg's own ordering (Dpkg::Version)
// about real ones, and compare.
#include "platform/version_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process_runner.h"

namespace {

using platform::ver_is_gt;

// One dpkg process per pair: exit status 0 means the relation holds, and any other result,
// including a failure to start, counts as not greater.
bool dpkgSaysGreater(const std::string& a, const std::string& b) {
  platform::ProcessRequest request;
  request.argv = {"dpkg", "--compare-versions", a, "gt", b};
  return platform::runProcess(request).succeeded();
}

// Asks dpkg's ordering about many pairs of valid versions in one process: its
// Perl implementation (Dpkg::Version, which dpkg-dev brings) and not libapt-pkg,
// which ver_is_gt itself uses. One "dpkg --compare-versions" per pair took minutes.
std::vector<bool> dpkgOrderSaysGreater(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string input;
  for (const auto& [a, b] : pairs) {
    // One tab-separated pair per line; -n loops over the lines, and -l strips each newline and
    // ends each answer with one.
    input += a + "\t" + b + "\n";
  }
  platform::ProcessRequest request;
  // Prints 1 or 0 per pair in input order, so answers line up with pairs by index.
  request.argv = {"perl", "-MDpkg::Version", "-nle",
                  "my ($x, $y) = split /\\t/, $_, 2;"
                  " print((Dpkg::Version->new($x) <=> Dpkg::Version->new($y)) > 0 ? 1 : 0)"};
  request.input = input;
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  std::vector<bool> answers;
  // A failed run yields no answers, which the caller's size check reports.
  if (result.succeeded()) {
    for (const char answer : result.output) {
      // The newlines from -l are skipped, so each remaining character is one answer.
      if (answer != '\n') {
        answers.push_back(answer == '1');
      }
    }
  }
  return answers;
}

// Versions of real packages: the tool library's package lists when present,
// and this machine's dpkg database.
std::vector<std::string> realVersions() {
  // The set removes duplicates and sorts, which the neighbour pairing in the test relies on.
  std::set<std::string> versions;
  const std::filesystem::path lists = "/work/.library/env/packages";
  std::error_code error;
  // The error_code overload makes a missing directory yield no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(lists, error)) {
    // Only installed- files are read; each line is kind, name and version separated by tabs, and
    // only apt rows with a non-empty version are kept.
    if (entry.path().filename().string().rfind("installed-", 0) != 0) {
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string kind, name, version;
      if (std::getline(fields, kind, '\t') && kind == "apt" && std::getline(fields, name, '\t') &&
          std::getline(fields, version, '\t') && !version.empty()) {
        versions.insert(version);
      }
    }
  }
  std::ifstream status("/var/lib/dpkg/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Version: ", 0) == 0) {
      // 9 is the length of "Version: ".
      versions.insert(line.substr(9));
    }
  }
  return {versions.begin(), versions.end()};
}

}  // namespace

// Blank, empty, option-like, non-numeric and overflowing inputs check that both sides agree on
// whatever dpkg makes of invalid versions.
TEST(VerIsGt, AgreesWithDpkgOnMalformedAndEdgeVersions) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"1.0", "1.00"},
      {"1.0", "1.0-0"},
      {"1.", "1.0"},
      {"2.0.", "2.0.0"},
      {"1.0~", "1.0"},
      {"1.0~rc1", "1.0"},
      {"1:0.9", "2.0"},
      {"0:1", "1"},
      {"0001:1", "1:1"},
      {"+1:2", "1:2"},
      {"", "1"},
      {"1", ""},
      {"", ""},
      {"~", ""},
      {"<unknown>", "1"},
      {"1", "<unknown>"},
      {" 1", "1"},
      {"1 ", "0"},
      {"\t2", "1"},
      {" ", "1"},
      {"1", " "},
      {"1 2", "1"},
      {"1", "1 2"},
      {"a:1", "1"},
      {"1a:1", "1"},
      {":1", "1"},
      {"1:", "1"},
      {"1:-1", "1"},
      {"1", "1:-1"},
      {"1-", "1"},
      {"1.0-1-", "1"},
      {"-1", "1"},
      {"1", "-1"},
      {"2", "-0:1"},
      {"-0:1", "0"},
      {"-", "1"},
      {"1", "-"},
      {"--", "1"},
      {"2", "--help"},
      {"1", "--help"},
      {"abc", "1"},
      {"1", "abc"},
      {"1.0+b1", "1.0"},
      {"1:2", "2"},
      {"99999999999:1", "1"},
      {"2147483647:1", "1"},
      {"2147483648:1", "1"},
      {"1.0-1", "1.0-a"},
      {"1:a", "1"},
      {"\n1:2", "1:2"},
      {"1.0a", "1.0"},
      {"1.0-1", "1.0-1~bpo"},
      {"1.0+", "1.0"},
      {"2:1", "10:1"},
      {"1.0-1.1", "1.0-1"},
  };
  for (const auto& [a, b] : pairs) {
    EXPECT_EQ(ver_is_gt(a, b), dpkgSaysGreater(a, b)) << "a=[" << a << "] b=[" << b << "]";
  }
}

TEST(VerIsGt, AgreesWithDpkgOnRealVersionPairs) {
  auto versions = realVersions();
  // Fewer than 200 distinct versions gives too little data for the comparison to mean much.
  ASSERT_GE(versions.size(), 200u) << "too few real versions found to compare";
  std::vector<std::pair<std::string, std::string>> pairs;
  // Neighbours in text order share prefixes and differ in the interesting places.
  for (std::size_t i = 0; i + 1 < versions.size(); ++i) {
    pairs.emplace_back(versions[i], versions[i + 1]);
    // Both orders are used, so each neighbour pair checks a greater answer and a not-greater one.
    pairs.emplace_back(versions[i + 1], versions[i]);
  }
  // A fixed seed draws the same random pairs on every run, so a failure can be reproduced.
  std::mt19937 random(20240101);
  std::uniform_int_distribution<std::size_t> pick(0, versions.size() - 1);
  // Random pairs fill the list up to 5000; if the neighbour pairs already reach that, none are
  // added.
  while (pairs.size() < 5000) {
    pairs.emplace_back(versions[pick(random)], versions[pick(random)]);
  }
  const std::vector<bool> greater = dpkgOrderSaysGreater(pairs);
  ASSERT_EQ(greater.size(), pairs.size()) << "Dpkg::Version did not answer every pair";
  int disagreements = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (ver_is_gt(pairs[i].first, pairs[i].second) != greater[i]) {
      ADD_FAILURE() << "a=[" << pairs[i].first << "] b=[" << pairs[i].second << "]";
      // Stops after 21 reported mismatches so the output stays readable.
      if (++disagreements > 20) {
        break;
      }
    }
  }
  EXPECT_GE(pairs.size(), 5000u);
}
