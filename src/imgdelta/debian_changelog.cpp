/*
 * Splits Debian changelog text into entries and picks those newer than an installed version.
 * forEachChangelogEntry walks the text line by line and asks parseHeader whether each trimmed line
 * opens an entry. Later lines go into that entry's body until a " -- " trailer or the next header
 * closes it, and each closed entry loses its blank edge lines before it reaches the callback.
 * entriesNewerThan runs that walk over several texts in turn, sharing one comparison bound across
 * them. It stops both the walk and the text loop at the first entry not above that bound.
 */
#include "imgdelta/debian_changelog.h"

#include <cctype>
#include <optional>

#include "platform/text.h"
#include "platform/version_compare.h"

namespace {

// Spaces and tabs only; carriage returns are removed separately by trimRight.
constexpr std::string_view kSpace = " \t";

bool isNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+' || c == '.';
}

std::string_view trimRight(std::string_view text) {
  // Carriage returns count as trailing blanks, so CRLF text parses like LF text; an all-blank line
  // becomes empty.
  const std::size_t end = text.find_last_not_of(" \t\r");
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && platform::equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The tail of a changelog that is no entry: Emacs settings or a pre-Debian history.
bool isChangelogTail(std::string_view line) {
  std::string_view rest = line;
  if (rest.starts_with(";;")) {
    rest = platform::trimCharacters(rest.substr(2), kSpace);
  }
  if (startsWithIgnoringCase(rest, "local variables:")) {
    return true;
  }
  return startsWithIgnoringCase(platform::trimCharacters(line, kSpace), "old changelog:");
}

// Parses "source (version) dist1 dist2; key=value, key=value" as dpkg reads a
// header: a name of letters, digits, "+", "-" and ".", one blank, the version
// in parentheses, at least one distribution, then the options after ";".
std::optional<ChangelogEntry> parseHeader(std::string_view line) {
  // Indented body lines and the " -- " trailer start with a blank, so they never parse as headers.
  if (line.empty() || std::isalnum(static_cast<unsigned char>(line.front())) == 0) {
    return std::nullopt;
  }
  std::size_t at = 0;
  while (at < line.size() && isNameCharacter(line[at])) {
    ++at;
  }
  if (line.substr(at, 2) != " (") {
    return std::nullopt;
  }
  ChangelogEntry entry;
  entry.source = std::string(line.substr(0, at));
  const std::size_t versionStart = at + 2;
  const std::size_t close = line.find(')', versionStart);
  // No closing parenthesis, or "()" with nothing inside, means no version.
  if (close == std::string_view::npos || close == versionStart) {
    return std::nullopt;
  }
  const std::string_view version = line.substr(versionStart, close - versionStart);
  // A version holding a blank or a second "(" is rejected: "foo (1.0 (x)) unstable;" reads "1.0
  // (x" as the version and fails.
  if (version.find_first_of("( \t") != std::string_view::npos) {
    return std::nullopt;
  }
  entry.version = std::string(version);
  // The search starts at the closing parenthesis; a line with no ";" after it is not a header.
  const std::size_t semicolon = line.find(';', close);
  if (semicolon == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view distributions = line.substr(close + 1, semicolon - close - 1);
  // The distributions must be set off from ")" by a blank, so "foo (1.0)unstable;" fails.
  if (distributions.empty() || (distributions.front() != ' ' && distributions.front() != '\t')) {
    return std::nullopt;
  }
  // Runs of spaces give empty words, which are skipped; any character outside the name set, such
  // as a tab between two names, rejects the whole header.
  for (const std::string& word : platform::splitAt(platform::trimCharacters(distributions, kSpace), ' ')) {
    const std::string_view distribution = platform::trimCharacters(word, kSpace);
    if (distribution.empty()) {
      continue;
    }
    for (char c : distribution) {
      if (!isNameCharacter(c)) {
        return std::nullopt;
      }
    }
    entry.distributions.emplace_back(distribution);
  }
  if (entry.distributions.empty()) {
    return std::nullopt;
  }
  for (const std::string& option : platform::splitAt(line.substr(semicolon + 1), ',')) {
    const std::string_view trimmed = platform::trimCharacters(option, kSpace);
    const std::size_t equals = trimmed.find('=');
    if (equals != std::string_view::npos &&
        platform::equalsIgnoringAsciiCase(platform::trimCharacters(trimmed.substr(0, equals), kSpace), "urgency")) {
      const std::string_view value = platform::trimCharacters(trimmed.substr(equals + 1), kSpace);
      // Only the value's first word is kept, in lower case: "urgency=Medium (x)" gives "medium". A
      // later urgency option overwrites an earlier one.
      entry.urgency = platform::lowerAscii(value.substr(0, value.find_first_of(kSpace)));
    }
  }
  entry.header = std::string(trimRight(line));
  return entry;
}

// Trims blank lines from the end first, then erases the leading ones in one call; an all-blank
// body ends empty.
void dropBlankEnds(std::vector<std::string>& lines) {
  while (!lines.empty() && platform::trimCharacters(lines.back(), kSpace).empty()) {
    lines.pop_back();
  }
  std::size_t first = 0;
  while (first < lines.size() && platform::trimCharacters(lines[first], kSpace).empty()) {
    ++first;
  }
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

std::size_t forEachChangelogEntry(std::string_view text, const std::function<bool(ChangelogEntry&&)>& onEntry,
                                  std::size_t maxEntries) {
  // Empty between entries, which tells finish there is nothing to hand over.
  std::optional<ChangelogEntry> current;
  std::size_t count = 0;
  // Hands the entry being read over; false when the reader wants no more.
  const auto finish = [&]() {
    if (!current) {
      return true;
    }
    dropBlankEnds(current->body);
    ++count;
    const bool more = onEntry(std::move(*current));
    current.reset();
    // count includes the entry just handed over, so with maxEntries 1 the first finish returns
    // false and reading stops.
    return more && count < maxEntries;
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view line = trimRight(text.substr(start, end - start));
    // Without a final newline, end is text.size(), so start passes the size and the loop ends.
    start = end + 1;
    // A header closes any open entry, even one without its trailer.
    if (auto header = parseHeader(line)) {
      if (!finish()) {
        return count;
      }
      current = std::move(header);
      continue;
    }
    if (!current) {
      // Between entries only a new header or the tail counts.
      if (isChangelogTail(line)) {
        // The tail is recognized only between entries; inside an entry its lines become body text.
        break;
      }
      continue;
    }
    // A trailer closes the entry; lines after it, up to the next header, are dropped by the branch
    // above.
    if (line.starts_with(" -- ")) {
      current->trailer = std::string(line);
      if (!finish()) {
        return count;
      }
      continue;
    }
    current->body.emplace_back(line);
  }
  // Hands over an entry the text left open without a trailer; its result no longer matters because
  // reading is over.
  finish();
  return count;
}

ChangelogSlice entriesNewerThan(const std::vector<std::string_view>& texts, const std::string& oldVersion,
                                const std::string& newVersion) {
  ChangelogSlice slice;
  const auto oldParsed = platform::parseDpkgVersion(oldVersion);
  const auto newParsed = platform::parseDpkgVersion(newVersion);
  // Fixed by the first readable entry across all texts and then shared, so a source changelog read
  // after a binNMU's is cut at the same version.
  std::optional<std::string> bound;
  for (std::string_view text : texts) {
    forEachChangelogEntry(text, [&](ChangelogEntry&& entry) {
      slice.anyEntry = true;
      const auto version = platform::parseDpkgVersion(entry.version);
      if (!version) {
        return true;
      }
      if (!bound) {
        // Example: oldVersion 1:2.41-4, newVersion 1:2.41-5, first entry 2.41-5. Both epochs are 1
        // and the entry's epoch is 0, so the bound becomes 2.41-4.
        const bool binaryEpoch = oldParsed && newParsed && newParsed->epoch != 0 && version->epoch == 0 &&
                                 oldParsed->epoch == newParsed->epoch;
        bound = binaryEpoch ? oldVersion.substr(oldVersion.find(':') + 1) : oldVersion;
      }
      // An entry equal to the bound also ends the slice, so the old version's own entry is left
      // out.
      if (!platform::ver_is_gt(entry.version, *bound)) {
        slice.reachedOld = true;
        return false;
      }
      slice.entries.push_back(std::move(entry));
      return true;
    });
    // With no entry at or below the bound yet, the next text is read as a continuation.
    if (slice.reachedOld) {
      break;
    }
  }
  return slice;
}
