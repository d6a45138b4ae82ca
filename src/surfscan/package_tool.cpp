#include "surfscan/package_tool.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "platform/debian_syntax.h"
#include "platform/process_runner.h"
#include "surfscan/check_paths.h"

namespace {

std::string g_packageTool = "apt";

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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

std::vector<std::string> sortedEntries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the package tool's fetch verb on "name=fetched" in directory.
platform::Result<void> runFetch(const std::string& directory, const std::string& verb, const std::string& name,
                                const std::string& version, const std::string& fetched) {
  const std::string wanted = name + "=" + fetched;
  // Names from change lists and tool output reach no argument vector or path unchecked.
  if (!platform::isDebianPackageName(name) || !platform::isDebianVersion(version)) {
    return platform::fail("invalid package name or version: " + wanted);
  }
  platform::ProcessRequest request;
  request.argv = {g_packageTool, verb, wanted};
  request.workingDirectory = directory;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.started) {
    return platform::fail(g_packageTool + ": " + result.startError);
  }
  if (!result.succeeded()) {
    return platform::fail(g_packageTool + " " + verb + " " + wanted + ": exit status " +
                          std::to_string(result.exitStatus));
  }
  return {};
}

}  // namespace

const std::string& packageTool() { return g_packageTool; }

void setPackageTool(const std::string& name) { g_packageTool = name.empty() ? "apt" : name; }

platform::Result<void> downloadSource(const std::string& directory, const std::string& name,
                                      const std::string& version) {
  return runFetch(directory, "source", name, version, fetchVersion(version));
}

platform::Result<void> downloadDeb(const std::string& directory, const std::string& name, const std::string& version) {
  return runFetch(directory, "download", name, version, version);
}

std::string findPackageFile(const std::string& directory, const std::string& name, const std::string& version) {
  const std::string prefix = name + "_";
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
  if (matches.size() == 1) {
    return directory + "/" + matches.front();
  }
  return "";
}
