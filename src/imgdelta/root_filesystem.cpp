#include "imgdelta/root_filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "imgdelta/dpkg_status.h"
#include "imgdelta/settings.h"
#include "platform/contained_file.h"
#include "platform/interrupt_cleanup.h"
#include "platform/process_runner.h"

namespace {

// Far above any real status file (tens of megabytes), far below what exhausts memory.
constexpr std::size_t kMaxStatusSize = 256u << 20;

// Runs "sudo -S" with the given arguments, writing the password and one line end
// to its standard input; the password never appears in an argument, a message or
// an environment. Output is discarded; the error says why the command failed.
[[nodiscard]] platform::Result<void> runSudo(const std::vector<std::string>& arguments, const std::string& password) {
  std::vector<std::string> argv = {"sudo", "-S"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto request = childRequest(std::move(argv));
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

// mount reads a relative operand such as LABEL=x or UUID=x as a tag and one that
// starts with a dash as an option; as root, that matters.
std::string asOperand(const std::string& path) { return !path.empty() && path[0] == '/' ? path : "./" + path; }

void report(const char* what, const std::string& error) {
  std::cout << what << ", err: " << error << "\n" << std::flush;
}

// The mount points of one read and what is mounted on them. The destructor
// unmounts and removes them on every way out, an interruption included: that
// needs sudo, which no signal handler can run.
class MountSession {
public:
  MountSession(const std::string& password, const platform::CaughtInterruption& interruption)
      : m_password(password), m_interruption(interruption) {}
  MountSession(const MountSession&) = delete;
  MountSession& operator=(const MountSession&) = delete;

  ~MountSession() {
    unmountAll();
    // rmdir, never a recursive removal: should an unmount have failed, the
    // mounted image must not be emptied.
    for (auto point = m_points.rbegin(); point != m_points.rend(); ++point) {
      ::rmdir(point->c_str());
    }
  }

  [[nodiscard]] platform::Result<std::string> makePoint(const std::string& prefix) {
    std::string path = prefix + "-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) {
      return platform::fail(std::strerror(errno));
    }
    m_points.push_back(path);
    return path;
  }

  // Mounts source on point with interruptions held back, so that mount is never
  // cut short by us; after an interruption the point counts as mounted whatever
  // mount said, since it may have mounted before it ended.
  [[nodiscard]] platform::Result<void> mount(const std::string& source, const std::string& point) {
    platform::Result<void> mounted;
    {
      const platform::DeferredInterruption hold;
      mounted = runSudo({"mount", source, point}, m_password);
    }
    if (mounted || m_interruption.caught()) {
      m_mounted.push_back(point);
    }
    return mounted;
  }

private:
  // One umount for all, the inner mount first.
  void unmountAll() {
    if (m_mounted.empty()) {
      return;
    }
    std::vector<std::string> arguments = {"umount"};
    arguments.insert(arguments.end(), m_mounted.rbegin(), m_mounted.rend());
    platform::Result<void> unmounted;
    {
      const platform::DeferredInterruption hold;
      unmounted = runSudo(arguments, m_password);
    }
    // A terminal's Ctrl-C reaches sudo as well and may end it before it
    // unmounted; once more, then, with nothing left to interrupt it.
    if (!unmounted && m_interruption.caught()) {
      const platform::DeferredInterruption hold;
      (void)runSudo(arguments, m_password);
    }
  }

  std::string m_password;
  const platform::CaughtInterruption& m_interruption;
  std::vector<std::string> m_points;   // in the order made
  std::vector<std::string> m_mounted;  // in the order mounted
};

// Mounts the image and its root filesystem and reads the dpkg status file; empty
// content after a failure's line, or once an interruption came.
std::string readStatusFile(const std::string& image, MountSession& session,
                           const platform::CaughtInterruption& interruption) {
  auto imageMount = session.makePoint("tmpMnt");
  if (!imageMount) {
    report("make tmpMnt failed", imageMount.error().message);
    return "";
  }
  if (interruption.caught()) {
    return "";
  }
  if (auto mounted = session.mount(asOperand(image), *imageMount); !mounted) {
    report("mount iso failed", mounted.error().message);
    return "";
  }
  if (interruption.caught()) {
    return "";
  }
  auto rootMount = session.makePoint("tmpfs");
  if (!rootMount) {
    report("make tmpfs failed", rootMount.error().message);
    return "";
  }
  // The root filesystem is the image's own file: a link must not lead mount to
  // a device or file of the host.
  const std::string squashfsPath = "live/filesystem.squashfs";
  auto squashfs = platform::resolveInTree(*imageMount, squashfsPath);
  struct stat status {};
  if (squashfs && (::stat(squashfs->c_str(), &status) != 0 || !S_ISREG(status.st_mode))) {
    squashfs = platform::fail(squashfsPath + ": not a regular file inside " + *imageMount);
  }
  if (!squashfs) {
    report("mount fs failed", squashfs.error().message);
    return "";
  }
  if (auto mounted = session.mount(*squashfs, *rootMount); !mounted) {
    report("mount fs failed", mounted.error().message);
    return "";
  }
  if (interruption.caught()) {
    return "";
  }
  // The image decides what its status file is: a link out of it, a FIFO or a
  // device must neither reach the host nor hang or exhaust us.
  auto content = platform::readRegularFileInTree(*rootMount, "var/lib/dpkg/status", kMaxStatusSize);
  if (!content) {
    report("read status file failed", content.error().message);
    return "";
  }
  return std::move(*content);
}

}  // namespace

void addRootFilesystemEntries(const std::string& image, const std::string& sudoPassword, PkgMap& map) {
  // Declared first, so that its end (which ends the process after an
  // interruption) comes after the session has unmounted everything.
  const platform::CaughtInterruption interruption;
  std::string content;
  {
    MountSession session(sudoPassword, interruption);
    content = readStatusFile(image, session, interruption);
  }
  if (!interruption.caught()) {
    addStatusEntries(content, map);
  }
}
