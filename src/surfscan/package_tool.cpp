#include "surfscan/package_tool.h"

#include <vector>

#include "platform/debian_syntax.h"
#include "platform/file_util.h"
#include "platform/full_disk.h"
#include "platform/logger.h"
#include "platform/process_runner.h"
#include "surfscan/check_paths.h"

namespace {

// The fetch writes an epoch's colon as "%3a" in the file name.
std::string fileNameVersion(const std::string& version) {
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

// One package and version as the fetch verb is given them.
struct FetchItem {
  std::string name;
  std::string version;  // checked against Debian's syntax
  std::string fetched;  // what follows "name=" on the command line
};

// Runs the package tool's fetch verb on every "name=fetched" at once in directory.
[[nodiscard]] platform::Result<void> runFetch(const std::string& tool, const std::string& directory,
                                              const std::string& verb, const std::vector<FetchItem>& items,
                                              bool archQualifierAllowed) {
  platform::ProcessRequest request;
  request.argv = {tool, verb};
  for (const FetchItem& item : items) {
    const std::string wanted = item.name + "=" + item.fetched;
    // Names from change lists and tool output reach no argument vector or path unchecked.
    if (!platform::isDebianPackageName(item.name, archQualifierAllowed) || !platform::isDebianVersion(item.version)) {
      return platform::fail("invalid package name or version: " + wanted);
    }
    request.argv.push_back(wanted);
  }
  request.workingDirectory = directory;
  // Only its error lines are of use: they tell a missing package from a mirror's 404.
  request.output = platform::OutputMode::StderrOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    std::string command = tool + " " + verb;
    for (const FetchItem& item : items) {
      command += " " + item.name + "=" + item.fetched;
    }
    const std::string ran = command + ": " + result.failureText();
    if (const std::string full = platform::fullDiskReason(result.output, directory); !full.empty()) {
      return platform::failDiskFull(ran, full);
    }
    return platform::fail(ran, platform::firstErrorLine(result.output));
  }
  return {};
}

}  // namespace

std::string fetchFailureText(const platform::Error& error) {
  return error.detail.empty() ? error.message : error.message + ": " + error.detail;
}

void logFetchFailure(const platform::Result<void>& fetch) {
  if (fetch) {
    return;
  }
  platform::logLine(fetchFailureText(fetch.error()));
}

std::string packageToolFrom(const char* setting) { return setting == nullptr || *setting == '\0' ? "apt" : setting; }

bool failedOnFullDisk(const platform::Result<void>& fetch) { return !fetch && fetch.error().diskFull; }

platform::Result<void> downloadSource(const std::string& tool, const std::string& directory, const std::string& name,
                                      const std::string& version) {
  // The fetch does not unpack over a tree that exists, and a tree left by an
  // interrupted unpack is partial: only a tree unpacked now is trusted. The
  // downloaded files stay, the fetch reuses them. Name and version become a
  // path, so they are checked first, as the fetch checks them.
  if (platform::isDebianPackageName(name) && platform::isDebianVersion(version)) {
    platform::removeTree(sourceTreePath(directory, name, version));
  }
  return runFetch(tool, directory, "source", {{name, version, fetchVersion(version)}}, false);
}

platform::Result<void> downloadDeb(const std::string& tool, const std::string& directory, const std::string& name,
                                   const std::string& version) {
  // A binary package may carry an ":arch" qualifier, as apt list and dpkg -l print it.
  return runFetch(tool, directory, "download", {{name, version, version}}, true);
}

platform::Result<void> downloadDebs(const std::string& tool, const std::string& directory,
                                    const std::vector<PackageVersion>& packages) {
  std::vector<FetchItem> items;
  for (const PackageVersion& package : packages) {
    items.push_back({package.name, package.version, package.version});
  }
  return runFetch(tool, directory, "download", items, true);
}

std::string findPackageFile(const std::string& directory, const std::string& name, const std::string& version) {
  // The fetch names the file of "name:arch" name_version_arch.deb.
  const std::size_t colon = name.find(':');
  const std::string prefix = name.substr(0, colon) + "_";
  const std::string suffix = colon == std::string::npos ? ".deb" : "_" + name.substr(colon + 1) + ".deb";
  const std::string preferred = prefix + fileNameVersion(version) + "_";
  // A directory that cannot be listed holds no package file.
  const std::vector<std::string> entries =
      platform::listDirectory(directory.empty() ? "." : directory).value_or(std::vector<std::string>{});
  std::vector<std::string> matches;
  for (const std::string& entry : entries) {
    if (entry.starts_with(prefix) && entry.ends_with(suffix)) {
      if (entry.starts_with(preferred)) {
        return directory + "/" + entry;
      }
      matches.push_back(entry);
    }
  }
  if (matches.size() == 1) {
    return directory + "/" + matches.front();
  }
  return "";
}
