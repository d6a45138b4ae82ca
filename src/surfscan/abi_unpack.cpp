#include "surfscan/abi_unpack.h"

#include "platform/full_disk.h"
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
  // Its listing of the members is of no use; its errors tell a full disk.
  request.output = platform::OutputMode::StderrOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    const std::string ran = "/usr/bin/dpkg-deb -X " + packageFile + ": " + result.failureText();
    // The target may not exist yet: its parent holds the package file.
    const std::string directory = packageFile.substr(0, packageFile.rfind('/') + 1);
    if (const std::string full = platform::fullDiskReason(result.output, directory); !full.empty()) {
      return platform::failDiskFull(ran, full);
    }
    return platform::fail(ran, platform::firstErrorLine(result.output));
  }
  return {};
}

platform::Result<std::string> decompressDeb(const std::string& directory, const std::string& name,
                                            const std::string& version) {
  const std::string tree = unpackedTreePath(directory, name, version);
  const std::string packageFile = findPackageFile(directory, name, version);
  if (packageFile.empty()) {
    return platform::fail("no package file of " + name + " " + version + " in " + directory);
  }
  // A tree left by an earlier check is extracted into again, not emptied.
  if (platform::Result<void> extracted = cmdDpkgExtract(packageFile, tree); !extracted) {
    return tl::unexpected(extracted.error());
  }
  return tree;
}
