/*
 * Extracts CVE identifiers and closed bug numbers from changelog text, and folds a list of
 * changelog entries into one digest. The scanners walk positions in a string_view with small
 * helpers for digits, blanks and case-blind prefixes. Their results are gathered in std::set to
 * drop duplicates, then ordered by sortedNumerically, whose numericLess compares runs of digits by
 * value. digestEntries runs both scanners on each entry's joined body, keeps the highest urgency
 * and distributions in first-seen order, and builds the text within kMaxSummaryBytes.
 */
#include "imgdelta/changelog_digest.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>

#include "platform/text.h"

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::size_t digitsAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end])) {
    ++end;
  }
  return end - at;
}

// Matching is exact and case-sensitive, and unknown urgencies rank 0, below "low" at 1; "high"
// ranks 3.
int urgencyRank(const std::string& urgency) {
  static const std::vector<std::string> kOrder = {"low", "medium", "high", "emergency", "critical"};
  const auto found = std::find(kOrder.begin(), kOrder.end(), urgency);
  return found == kOrder.end() ? 0 : static_cast<int>(found - kOrder.begin()) + 1;
}

// Orders "CVE-2023-1234" before "CVE-2023-12345" and "#9" before "#10":
// texts of digits compare by their numbers.
bool numericLess(const std::string& a, const std::string& b) {
  // A shorter run of digits sorts first, and runs of equal length compare character by character.
  // For "007" against "10" the lengths are 3 and 2, so "10" comes first.
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      const std::size_t lengthA = digitsAt(a, i);
      const std::size_t lengthB = digitsAt(b, j);
      if (lengthA != lengthB) {
        return lengthA < lengthB;
      }
      const int order = a.compare(i, lengthA, b, j, lengthB);
      if (order != 0) {
        return order < 0;
      }
      i += lengthA;
      j += lengthB;
      continue;
    }
    if (a[i] != b[j]) {
      return a[i] < b[j];
    }
    ++i;
    ++j;
  }
  // When one text runs out, the one with fewer characters left comes first, so a prefix sorts
  // before its extensions.
  return a.size() - i < b.size() - j;
}

std::vector<std::string> sortedNumerically(const std::set<std::string>& items) {
  std::vector<std::string> sorted(items.begin(), items.end());
  std::sort(sorted.begin(), sorted.end(), numericLess);
  return sorted;
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
    ++at;
  }
  return at;
}

bool hasPrefixIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
  // The size test runs first so the comparison only happens when prefix fits; at must not exceed
  // text's size.
  return text.size() - at >= prefix.size() && platform::equalsIgnoringAsciiCase(text.substr(at, prefix.size()), prefix);
}

// Reads "(bug)?#? ?N" at at; returns the number's text and moves at past it.
std::optional<std::string> debianBugAt(std::string_view text, std::size_t& at) {
  std::size_t i = at;
  // Each part is optional: "bug", then "#", then a single blank. "Bug #12" yields "12", but "bug
  // 12" with two blanks yields nothing, because only one blank is skipped.
  if (hasPrefixIgnoringCase(text, i, "bug")) {
    i += 3;
  }
  if (i < text.size() && text[i] == '#') {
    ++i;
  }
  if (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
    ++i;
  }
  const std::size_t length = digitsAt(text, i);
  if (length == 0) {
    return std::nullopt;
  }
  at = i + length;
  return std::string(text.substr(i, length));
}

// Reads the numbers of one "closes:" list starting after the colon.
void readDebianList(std::string_view text, std::size_t at, std::set<std::string>& bugs) {
  // The list ends at the first number not followed by a comma, so "#1, #2 and #3" yields #1 and
  // #2.
  at = skipSpace(text, at);
  auto number = debianBugAt(text, at);
  while (number) {
    bugs.insert("#" + *number);
    if (at >= text.size() || text[at] != ',') {
      return;
    }
    std::size_t next = skipSpace(text, at + 1);
    number = debianBugAt(text, next);
    at = next;
  }
}

// Reads the numbers of one "lp:" list: blanks, then "#N" items separated by commas.
void readLaunchpadList(std::string_view text, std::size_t at, std::set<std::string>& bugs) {
  const std::size_t afterColon = at;
  at = skipSpace(text, at);
  // At least one blank is required after the colon, so "LP:#5" yields nothing while "LP: #5"
  // yields "LP: #5".
  if (at == afterColon) {
    return;
  }
  while (at < text.size() && text[at] == '#' && digitsAt(text, at + 1) > 0) {
    const std::size_t length = digitsAt(text, at + 1);
    bugs.insert("LP: #" + std::string(text.substr(at + 1, length)));
    at += 1 + length;
    if (at >= text.size() || text[at] != ',') {
      return;
    }
    at = skipSpace(text, at + 1);
  }
}

// Appends line and a line feed unless that would pass the summary's room;
// false once the room is used up.
bool appendLine(std::string& text, std::string_view line) {
  if (text.size() + line.size() + 1 > kMaxSummaryBytes) {
    return false;
  }
  text += line;
  text += '\n';
  return true;
}

}  // namespace

std::vector<std::string> findCveIds(std::string_view text) {
  std::set<std::string> found;
  // Each search resumes 4 characters past the last hit. An identifier ends at the first non-digit,
  // so "CVE-2023-12345x" yields 9 + 5 characters, "CVE-2023-12345".
  for (std::size_t at = text.find("CVE-"); at != std::string_view::npos; at = text.find("CVE-", at + 4)) {
    const std::size_t year = at + 4;
    // The year + 4 < size test keeps the '-' check within text.
    if (digitsAt(text, year) != 4 || year + 4 >= text.size() || text[year + 4] != '-') {
      continue;
    }
    const std::size_t number = digitsAt(text, year + 5);
    if (number >= 4) {
      found.insert(std::string(text.substr(at, 9 + number)));
    }
  }
  return sortedNumerically(found);
}

std::vector<std::string> findClosedBugs(std::string_view text) {
  std::set<std::string> found;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // "closes:" is tried first. "lp:" also needs a non-alphanumeric character before it, so the
    // end of "help:" is not read as a list.
    if (hasPrefixIgnoringCase(text, at, "closes:")) {
      readDebianList(text, at + 7, found);
    } else if (hasPrefixIgnoringCase(text, at, "lp:") &&
               (at == 0 || std::isalnum(static_cast<unsigned char>(text[at - 1])) == 0)) {
      readLaunchpadList(text, at + 3, found);
    }
  }
  return sortedNumerically(found);
}

ChangelogDigest digestEntries(const std::vector<ChangelogEntry>& entries) {
  ChangelogDigest digest;
  digest.entryCount = entries.size();
  std::set<std::string> cves;
  std::set<std::string> bugs;
  bool room = true;
  for (const ChangelogEntry& entry : entries) {
    // The first entry's urgency is taken whatever it is; after that, only a strictly higher rank
    // replaces it.
    if (digest.urgency.empty() || urgencyRank(entry.urgency) > urgencyRank(digest.urgency)) {
      digest.urgency = entry.urgency;
    }
    for (const std::string& distribution : entry.distributions) {
      if (std::find(digest.distributions.begin(), digest.distributions.end(), distribution) ==
          digest.distributions.end()) {
        digest.distributions.push_back(distribution);
      }
    }
    const std::string body = platform::join(entry.body, "\n");
    for (auto& id : findCveIds(body)) {
      cves.insert(std::move(id));
    }
    for (auto& bug : findClosedBugs(body)) {
      bugs.insert(std::move(bug));
    }
    // Entries are separated by an empty line. Once room turns false it stays false, so no later
    // line is appended even if it would fit.
    if (room && !digest.text.empty()) {
      room = appendLine(digest.text, "");
    }
    room = room && appendLine(digest.text, entry.header);
    for (const std::string& line : entry.body) {
      room = room && appendLine(digest.text, line);
    }
  }
  // A cut text ends with an ellipsis, which may take it a few bytes past kMaxSummaryBytes;
  // otherwise the last line feed is removed.
  if (!room) {
    digest.text += "…";
  } else if (!digest.text.empty()) {
    digest.text.pop_back();
  }
  // The sets gather identifiers from all entries, so each CVE and bug appears once across the
  // whole digest.
  digest.cves = sortedNumerically(cves);
  digest.bugs = sortedNumerically(bugs);
  return digest;
}
