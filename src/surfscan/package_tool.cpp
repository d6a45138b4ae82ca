#include "surfscan/package_tool.h"

#include <vector>

#include "platform/debian_syntax.h"
#include "platform/file_util.h"
#include "platform/logger.h"
#include "platform/process_runner.h"
#include "surfscan/check_paths.h"

namespace {

std::string g_packageTool = "apt";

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
  // Only its error lines are of use: they tell a missing package from a mirror's 404.
  request.output = platform::OutputMode::StderrOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    return platform::fail(g_packageTool + " " + verb + " " + wanted + ": " + result.failureText(),
                          platform::firstErrorLine(result.output));
  }
  return {};
}

}  // namespace

void logFetchFailure(const platform::Result<void>& fetch) {
  if (fetch) {
    return;
  }
  const platform::Error& error = fetch.error();
  platform::logLine(error.detail.empty() ? error.message : error.message + ": " + error.detail);
}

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
  // A directory that cannot be listed holds no package file.
  const std::vector<std::string> entries =
      platform::listDirectory(directory.empty() ? "." : directory).value_or(std::vector<std::string>{});
  std::vector<std::string> matches;
  for (const std::string& entry : entries) {
    if (entry.starts_with(prefix) && entry.ends_with(".deb")) {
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
