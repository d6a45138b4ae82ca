#include "pkgledger/licenses.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "pkgledger/license_lines.h"
#include "platform/contained_file.h"
#include "platform/debian_syntax.h"
#include "platform/file_util.h"
#include "platform/go_quote.h"
#include "platform/interrupt_cleanup.h"
#include "platform/logger.h"
#include "platform/process_runner.h"

namespace {

// No copyright file comes near this; a larger one is not read.
constexpr std::size_t kCopyrightLimit = 16 * 1024 * 1024;

constexpr const char* kCopyrightNames[] = {"copyright", "copyright.in", "COPYRIGHT", "COPYING", "COPYING.GPL"};

bool isCopyrightName(const std::string& name) {
  return std::find(std::begin(kCopyrightNames), std::end(kCopyrightNames), name) != std::end(kCopyrightNames);
}

// Identifies the directory this call made, so that only it is removed even if
// something else takes its name meanwhile.
struct DirectoryIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// Parallel jobs whose lines name the same source version would share one
// working directory; the second waits until the first is done with it.
std::mutex g_claimsMutex;
std::condition_variable g_claimReleased;
std::set<std::string> g_claimedDirectories;

// Holds a working directory for one lookup of this process while alive.
class DirectoryClaim {
public:
  explicit DirectoryClaim(std::string dir) : m_dir(std::move(dir)) {
    std::unique_lock lock(g_claimsMutex);
    g_claimReleased.wait(lock, [this] { return !g_claimedDirectories.contains(m_dir); });
    g_claimedDirectories.insert(m_dir);
  }
  ~DirectoryClaim() {
    {
      const std::lock_guard lock(g_claimsMutex);
      g_claimedDirectories.erase(m_dir);
    }
    g_claimReleased.notify_all();
  }
  DirectoryClaim(const DirectoryClaim&) = delete;
  DirectoryClaim& operator=(const DirectoryClaim&) = delete;

private:
  std::string m_dir;
};

bool sameDirectory(const std::string& path, const DirectoryIdentity& identity) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_dev == identity.device &&
         status.st_ino == identity.inode;
}

platform::Result<std::vector<std::string>> fetchAndRead(const std::string& name, const std::string& version) {
  // Both come from the package tool's output and become an argument and a path.
  if (!platform::isDebianPackageName(name)) {
    return platform::fail("not a valid package name: " + platform::goQuote(name));
  }
  if (!platform::isDebianVersion(version)) {
    return platform::fail("not a valid version: " + platform::goQuote(version));
  }
  const std::string dir = licenseWorkingDirectory(name, version);
  const DirectoryClaim claim(dir);
  platform::removeTree(dir);  // a stale directory left by a failed fetch
  if (::mkdir(dir.c_str(), 0750) != 0) {
    return platform::fail("mkdir " + dir + ": " + std::strerror(errno));
  }
  struct stat status {};
  if (::lstat(dir.c_str(), &status) != 0) {
    return platform::fail("stat " + dir + ": " + std::strerror(errno));
  }
  const DirectoryIdentity made{status.st_dev, status.st_ino};
  // An interrupted fetch must not leave the working directory behind (a
  // failed one does, as before).
  const platform::InterruptRemoval interruptRemoval(dir);

  platform::ProcessRequest request;
  request.argv = {"apt", "source", name + "=" + version};
  request.workingDirectory = dir;
  request.output = platform::OutputMode::StderrOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    return platform::fail(result.failureText(), platform::firstErrorLine(result.output));
  }

  std::vector<std::string> names;
  for (const std::string& candidate : findCopyrightFiles(dir)) {
    // The tree is the package's: its links may point anywhere, its files may
    // be FIFOs or devices. Only regular files inside it are read, and only so much.
    const auto content = platform::readRegularFileInTree(dir, candidate.substr(dir.size() + 1), kCopyrightLimit);
    if (!content) {
      platform::logLine("[WARNING] in getLicenses [pkgname=" + name + ", pkgversion=" + version + "] skipped " +
                        content.error().message);
      continue;
    }
    for (std::string& found : copyrightFileLicenseNames(*content)) {
      names.push_back(std::move(found));
    }
  }
  if (sameDirectory(dir, made)) {
    platform::removeTree(dir);
  }
  return names;
}

}  // namespace

std::string licenseWorkingDirectory(const std::string& name, const std::string& version) {
  return "getLicenses_" + name + "_" + version;
}

std::vector<std::string> findCopyrightFiles(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& entry : platform::listDirectory(dir).value_or(std::vector<std::string>{})) {
    const std::string path = dir + "/" + entry;
    if (platform::isRealDirectory(path)) {
      for (std::string& below : findCopyrightFiles(path)) {
        found.push_back(std::move(below));
      }
    }
    if (isCopyrightName(entry)) {
      found.push_back(path);
    }
  }
  return found;
}

platform::Result<std::vector<std::string>> getLicenses(const std::string& name, const std::string& version) {
  auto names = fetchAndRead(name, version);
  if (!names) {
    const std::string context = "getLicenses [pkgname=" + name + ", pkgversion=" + version + "] ";
    platform::logLine("[ERROR] in " + context + names.error().message + "\n");
    // The tool's own words tell a mirror's 404 from a version it does not know.
    if (!names.error().detail.empty()) {
      platform::logLine("[ERROR] " + context + names.error().detail);
    }
  }
  return names;
}
