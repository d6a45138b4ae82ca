/*
 * Places a package's installed headers into a fetched source tree, and picks the binary version
 * built from a source version. placeInstalledHeaders walks the include root for regular ".h" files
 * and looks each one up by file name in a TreeNameIndex of the tree. A tree file with identical
 * text is taken as it is. Otherwise the single file sharing the most trailing path components is
 * overwritten with the installed text, or, on a tie or no match, a copy goes under
 * kInstalledHeaderDirectory. It returns the tree-relative paths of the headers it placed.
 */
#include "surfscan/installed_headers.h"

#include <sys/stat.h>

#include <set>

#include "platform/contained_file.h"
#include "platform/file_util.h"
#include "platform/text.h"
#include "surfscan/export_headers.h"

const char* const kInstalledHeaderDirectory = "debian/installed-headers";

namespace {

// A header larger than this is no header.
constexpr std::size_t kHeaderLimit = 64 * 1024 * 1024;

// The version of the source a stanza was built from: "Source: zlib (1:1.3-1)"
// gives 1:1.3-1; without one, the stanza's own version.
std::string sourceVersionOf(const platform::Deb822Stanza& stanza) {
  const std::string_view source = stanza.firstLine("Source");
  const std::size_t open = source.find('(');
  const std::size_t close = source.rfind(')');
  // A missing parenthesis, or one closing before it opens, falls back to the Version field.
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    return platform::trimBlanks(source.substr(open + 1, close - open - 1));
  }
  return std::string(stanza.fieldOr("Version"));
}

// "1.3-1" and "1.3-2" give 4.
std::size_t commonBeginning(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    ++at;
  }
  return at;
}

// The regular files ending in ".h" below directory, as paths relative to it.
void collectHeaders(const std::string& directory, const std::string& relative, std::vector<std::string>& found) {
  // An unreadable directory adds no headers and is not an error.
  const platform::Result<std::vector<std::string>> names = platform::listDirectory(directory);
  if (!names) {
    return;
  }
  for (const std::string& name : *names) {
    const std::string path = directory + "/" + name;
    const std::string below = relative.empty() ? name : relative + "/" + name;
    struct stat status {};
    // lstat does not follow symbolic links, so a linked directory or header is never collected.
    if (::lstat(path.c_str(), &status) != 0) {
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      collectHeaders(path, below, found);
    } else if (S_ISREG(status.st_mode) && name.ends_with(".h")) {
      found.push_back(below);
    }
  }
}

// How many trailing path components two paths share.
std::size_t commonEnding(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::size_t count = 0;
  // ["x","b","zlib.h"] and ["b","zlib.h"] give 2; ["zlib.h"] and ["a","zlib.h"] give 1.
  while (count < a.size() && count < b.size() && a[a.size() - 1 - count] == b[b.size() - 1 - count]) {
    ++count;
  }
  return count;
}

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Preference order: a stanza whose Version equals sourceVersion returns at once; then the first
// stanza whose source version equals it; then the version with the longest common prefix. The
// result is empty when no stanza of that package and source exists. A stanza without Source counts
// as built from a source of the package's own name.
std::string builtBinaryVersion(const std::vector<platform::Deb822Stanza>& stanzas, const std::string& package,
                               const std::string& source, const std::string& sourceVersion) {
  std::string built;
  std::string nearest;
  std::size_t nearestLength = 0;
  for (const platform::Deb822Stanza& stanza : stanzas) {
    if (stanza.fieldOr("Package") != package) {
      continue;
    }
    const std::string_view sourceName =
        stanza.field("Source") ? platform::firstWordOf(stanza.fieldOr("Source")) : package;
    if (sourceName != source) {
      continue;
    }
    const std::string version(stanza.fieldOr("Version"));
    if (version == sourceVersion) {
      return version;
    }
    if (built.empty() && sourceVersionOf(stanza) == sourceVersion) {
      built = version;
    }
    // Strict comparison keeps the earliest stanza on ties, and a version sharing no first
    // character is never taken.
    if (const std::size_t length = commonBeginning(version, sourceVersion); length > nearestLength) {
      nearest = version;
      nearestLength = length;
    }
  }
  return built.empty() ? nearest : built;
}

std::vector<std::string> placeInstalledHeaders(const std::string& includeRoot, const std::string& tree) {
  std::vector<std::string> headers;
  collectHeaders(includeRoot, "", headers);
  // Built once for all headers.
  const TreeNameIndex index(tree);
  std::vector<std::string> paths;
  for (const std::string& header : headers) {
    const platform::Result<std::string> text = platform::readRegularFile(includeRoot + "/" + header, kHeaderLimit);
    if (!text) {
      continue;
    }
    const std::vector<std::string> wanted = platform::splitAt(header, '/');
    std::set<std::string> found;
    index.findName(wanted.back(), found);
    std::vector<std::string> best;
    std::size_t bestEnding = 0;
    std::string alike;
    for (const std::string& candidate : found) {
      const std::string relative = candidate.substr(2);  // without "./"
      if (!isRegularFile(tree + "/" + relative)) {
        continue;
      }
      // Only the first candidate with identical text is kept, and it wins over any path match
      // below.
      if (alike.empty()) {
        const platform::Result<std::string> own = platform::readRegularFileInTree(tree, relative, kHeaderLimit);
        if (own && *own == *text) {
          alike = relative;
        }
      }
      // Equal scores all stay in best; more than one means no single tree file can be chosen.
      const std::size_t ending = commonEnding(platform::splitAt(relative, '/'), wanted);
      if (ending > bestEnding) {
        best = {relative};
        bestEnding = ending;
      } else if (ending == bestEnding) {
        best.push_back(relative);
      }
    }
    if (!alike.empty()) {
      paths.push_back(alike);
      continue;
    }
    // The tree's file of that path is what the package built the header from (a
    // generated or patched header): the check reads the text users get.
    std::string target =
        best.size() == 1 ? best.front() : std::string(kInstalledHeaderDirectory) + "/usr/include/" + header;
    // With no candidate or a tie, the copy is only written when the tree has a real debian
    // directory and its parent directories can be made; otherwise the header is left out of the
    // result.
    if (best.size() != 1) {
      if (!platform::isRealDirectory(tree + "/debian")) {
        continue;
      }
      const std::size_t slash = target.rfind('/');
      if (!platform::makeDirectories(tree + "/" + target.substr(0, slash))) {
        continue;
      }
    }
    // A failed write also leaves the header out of the returned paths.
    if (platform::writeFileAtomically(tree + "/" + target, *text, 0644)) {
      paths.push_back(target);
    }
  }
  return paths;
}
