#include "imgdelta/root_filesystem.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "imgdelta/dpkg_status.h"
#include "platform/file_util.h"
#include "platform/interrupt_cleanup.h"
#include "platform/process_runner.h"

namespace {

// Runs "sudo -S" with the given arguments, writing the password and one line end
// to its standard input; the password never appears in an argument or a message.
// Output is discarded; the error says why the command failed.
platform::Result<void> runSudo(const std::vector<std::string>& arguments, const std::string& password) {
  platform::ProcessRequest request;
  request.argv = {"sudo", "-S"};
  request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
  request.input = password + "\n";
  request.output = platform::OutputMode::Discard;
  auto result = platform::runProcess(request);
  // imgdelta's failure lines have always said "signal: N", with a colon the runner's text lacks.
  if (result.started && result.termSignal != 0) {
    return platform::fail("signal: " + std::to_string(result.termSignal));
  }
  if (!result.started || result.exitStatus != 0) {
    return platform::fail(result.failureText());
  }
  return {};
}

platform::Result<std::string> makeMountPoint(const std::string& prefix) {
  std::string path = prefix + "-XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) {
    return platform::fail(std::strerror(errno));
  }
  return path;
}

// rmdir, never a recursive removal: should an unmount have failed, the mounted
// image must not be emptied.
void removeMountPoint(const std::string& path) { ::rmdir(path.c_str()); }

// mount would read a path that starts with a dash as an option; as root, that matters.
std::string asOperand(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

void report(const char* what, const std::string& error) {
  std::cout << what << ", err: " << error << "\n" << std::flush;
}

}  // namespace

void addRootFilesystemEntries(const std::string& image, const std::string& sudoPassword, PkgMap& map) {
  // Unmounting needs sudo, which no signal handler can run: an interruption
  // waits until the mount points are gone.
  const platform::DeferredInterruption holdInterruptions;
  auto imageMount = makeMountPoint("tmpMnt");
  if (!imageMount) {
    return report("make tmpMnt failed", imageMount.error().message);
  }
  if (auto mounted = runSudo({"mount", asOperand(image), *imageMount}, sudoPassword); !mounted) {
    report("mount iso failed", mounted.error().message);
    return removeMountPoint(*imageMount);
  }
  auto rootMount = makeMountPoint("tmpfs");
  if (!rootMount) {
    report("make tmpfs failed", rootMount.error().message);
    (void)runSudo({"umount", *imageMount}, sudoPassword);
    return removeMountPoint(*imageMount);
  }
  if (auto mounted = runSudo({"mount", *imageMount + "/live/filesystem.squashfs", *rootMount}, sudoPassword);
      !mounted) {
    report("mount fs failed", mounted.error().message);
    (void)runSudo({"umount", *imageMount}, sudoPassword);
    removeMountPoint(*rootMount);
    return removeMountPoint(*imageMount);
  }
  std::string content;
  if (auto status = platform::readWholeFile(*rootMount + "/var/lib/dpkg/status")) {
    content = std::move(*status);
  } else {
    report("read status file failed", status.error().message);
  }
  // The inner mount goes first; one umount takes both.
  (void)runSudo({"umount", *rootMount, *imageMount}, sudoPassword);
  removeMountPoint(*rootMount);
  removeMountPoint(*imageMount);
  addStatusEntries(content, map);
}
