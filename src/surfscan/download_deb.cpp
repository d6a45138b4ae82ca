/*
 * Fetches a Debian binary package with the package tool, then locates the fetched .deb file in a
 * directory. downloadDeb checks the name and version against Debian syntax before it builds an
 * argument vector, so rejected text never reaches a process. findPackageFile reads a sorted
 * listing of the directory and picks a name_*.deb file. It prefers the file whose version part
 * matches exactly, with the epoch colon encoded as the fetch encodes it.
 */
#include "surfscan/download_deb.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "platform/debian_syntax.h"
#include "platform/process_runner.h"
#include "surfscan/package_tool.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The fetch writes an epoch's colon as "%3a" in the file name.
std::string fileNameVersion(const std::string& version) {
  // Example: "1:2.3-1" becomes "1%3a2.3-1"; every other character is copied unchanged.
  std::string encoded;
  for (const char c : version) {
    if (c == ':') {
      encoded += "%3a";
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::vector<std::string> sortedEntries(const std::string& directory) {
  std::vector<std::string> names;
  // An empty directory name lists the current directory. A directory that cannot be opened gives
  // an empty list, so findPackageFile then returns "".
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // Sorting decides which file wins when several start with the preferred prefix, such as builds
  // for two architectures: the lexically first one.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

platform::Result<void> downloadDeb(const std::string& directory, const std::string& name, const std::string& version) {
  // Names from change lists and tool output reach no argument vector unchecked.
  if (!platform::isDebianPackageName(name) || !platform::isDebianVersion(version)) {
    return platform::fail("invalid package name or version: " + name + "=" + version);
  }
  platform::ProcessRequest request;
  // Passing name=version as one argument asks the tool for exactly that version.
  request.argv = {packageTool(), "download", name + "=" + version};
  request.workingDirectory = directory;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.started) {
    return platform::fail(packageTool() + ": " + result.startError);
  }
  if (!result.succeeded()) {
    return platform::fail(packageTool() + " download " + name + "=" + version + ": exit status " +
                          std::to_string(result.exitStatus));
  }
  return {};
}

std::string findPackageFile(const std::string& directory, const std::string& name, const std::string& version) {
  const std::string prefix = name + "_";
  // The trailing underscore keeps version 1.0 from matching a 1.0.1 file, because "foo_1.0_" is no
  // prefix of "foo_1.0.1_amd64.deb".
  const std::string preferred = prefix + fileNameVersion(version) + "_";
  std::vector<std::string> matches;
  for (const std::string& entry : sortedEntries(directory)) {
    if (startsWith(entry, prefix) && endsWith(entry, ".deb")) {
      if (startsWith(entry, preferred)) {
        return directory + "/" + entry;
      }
      matches.push_back(entry);
    }
  }
  // Without a preferred file, a lone name_*.deb is taken whatever its version. Zero or several
  // candidates give "", since none of several can be told apart.
  if (matches.size() == 1) {
    return directory + "/" + matches.front();
  }
  return "";
}
