#include "surfscan/abi_unpack.h"

#include "platform/process_runner.h"
#include "surfscan/check_paths.h"
#include "surfscan/package_tool.h"
#include "surfscan/version_strings.h"

std::string unpackedTreePath(const std::string& directory, const std::string& name, const std::string& version) {
  // A binNMU ("+b" and one digit) ships the same tree as its base version.
  return directory + "/" + name + "_" + fetchVersion(removeVersionPrefix(version));
}

platform::Result<void> cmdDpkgExtract(const std::string& packageFile, const std::string& targetDirectory) {
  platform::ProcessRequest request;
  request.argv = {"/usr/bin/dpkg-deb", "-X", packageFile, targetDirectory};
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    return platform::fail("/usr/bin/dpkg-deb -X " + packageFile + ": " + result.failureText());
  }
  return {};
}

std::string decompressDeb(const std::string& directory, const std::string& name, const std::string& version) {
  const std::string tree = unpackedTreePath(directory, name, version);
  const std::string packageFile = findPackageFile(directory, name, version);
  if (packageFile.empty()) {
    return "";
  }
  // A tree left by an earlier check is extracted into again, not emptied.
  if (!cmdDpkgExtract(packageFile, tree)) {
    return "";
  }
  return tree;
}
