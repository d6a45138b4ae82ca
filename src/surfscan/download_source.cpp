/*
 * Fetches and unpacks a source package with the package tool's "source" command in the given
 * directory. Before running anything it checks the name and the raw version against Debian syntax.
 */
#include "surfscan/download_source.h"

#include "platform/debian_syntax.h"
#include "platform/process_runner.h"
#include "surfscan/check_paths.h"
#include "surfscan/package_tool.h"

platform::Result<void> downloadSource(const std::string& directory, const std::string& name,
                                      const std::string& version) {
  // The request names fetchVersion(version), while the check below tests the raw version. Building
  // wanted first lets the rejection message show the requested form.
  const std::string wanted = name + "=" + fetchVersion(version);
  // Names from change lists and tool output reach no argument vector or path unchecked.
  if (!platform::isDebianPackageName(name) || !platform::isDebianVersion(version)) {
    return platform::fail("invalid package name or version: " + wanted);
  }
  platform::ProcessRequest request;
  request.argv = {packageTool(), "source", wanted};
  request.workingDirectory = directory;
  const platform::ProcessResult result = platform::runProcess(request);
  // A tool that never started is reported with its start error. A tool that ran and exited
  // non-zero is reported with its exit status.
  if (!result.started) {
    return platform::fail(packageTool() + ": " + result.startError);
  }
  if (!result.succeeded()) {
    return platform::fail(packageTool() + " source " + wanted + ": exit status " + std::to_string(result.exitStatus));
  }
  return {};
}
