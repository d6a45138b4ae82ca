/*
 * Reads a binary package's Debian changelog out of its .deb. readDebChangelog unpacks the archive
 * with dpkg-deb into a temporary directory, which is removed even on interrupt, and then looks in
 * usr/share/doc/<package>. If that directory, or one of its changelog files, links into another
 * package's documentation, only that package's name is returned for the caller to follow.
 * Otherwise any binNMU changelogs and then the main changelog are decompressed within fixed size
 * bounds and returned in that order.
 */
#include "imgdelta/deb_changelog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "imgdelta/settings.h"
#include "platform/contained_file.h"
#include "platform/debian_syntax.h"
#include "platform/file_util.h"
#include "platform/gunzip.h"
#include "platform/interrupt_cleanup.h"
#include "platform/process_runner.h"
#include "platform/temporary_directory.h"

namespace {

const std::string kDocDir = "usr/share/doc/";

// Returns the target of a symbolic link, or nothing when path is no link.
std::optional<std::string> linkTarget(const std::string& path) {
  // lstat rather than stat, so the link itself is examined and not what it points to.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return std::nullopt;
  }
  // readlink writes no terminating null, so the string is resized to the length it returns.
  std::string target(4096, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length < 0) {
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(length));
  return target;
}

// The package whose documentation a link from usr/share/doc/<package>[/file]
// leads to: "libfoo1", "../libfoo1", "/usr/share/doc/libfoo1" for the
// directory, ".../libfoo1/changelog.Debian.gz" for a file (isFile). Empty when
// the target names no other package's documentation directory.
std::string linkedDocPackage(std::string target, bool isFile) {
  // Trailing slashes are dropped, but a lone "/" is kept so the text never becomes empty.
  while (target.size() > 1 && target.back() == '/') {
    target.pop_back();
  }
  // For a file link, the last component (the changelog's own name) is cut off to reach its
  // directory. For example, "../libfoo1/changelog.Debian.gz" becomes "../libfoo1". A bare file
  // name with no slash names no package.
  if (isFile) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
      return {};
    }
    target.resize(slash);
  }
  const std::size_t slash = target.rfind('/');
  const std::string parent = slash == std::string::npos ? "" : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // The accepted parents differ by link kind. As a file target,
  // "../../../usr/share/doc/libfoo1/changelog.Debian.gz" gives parent "../../../usr/share/doc" and
  // name "libfoo1". As a directory target, "libfoo1" gives an empty parent and the same name.
  const bool inDocDir = isFile ? parent == ".." || parent == "/usr/share/doc" || parent == "../../../usr/share/doc"
                               : parent.empty() || parent == "." || parent == "/usr/share/doc" || parent == "..";
  // The name must also be a valid Debian package name, so targets such as "." or ".." yield an
  // empty result.
  return inDocDir && platform::isDebianPackageName(name) ? name : std::string();
}

platform::Result<std::string> readCompressed(const std::string& tree, const std::string& path) {
  // Both the compressed read and the decompressed size are bounded by the limits in the header. A
  // read error passes through unchanged, while a gunzip error is prefixed with the file's path.
  auto data = platform::readRegularFileInTree(tree, path, kMaxChangelogFile);
  if (!data) {
    return tl::unexpected(data.error());
  }
  auto text = platform::gunzip(*data, kMaxChangelogText);
  if (!text) {
    return platform::fail("/" + path + ": " + text.error().message);
  }
  return text;
}

}  // namespace

platform::Result<DebChangelog> readDebChangelog(const std::string& debPath, const std::string& package,
                                                const std::string& scratchDir) {
  auto tree = platform::TemporaryDirectory::create(scratchDir + "/.unpack.XXXXXX");
  if (!tree) {
    return tl::unexpected(tree.error());
  }
  // Removes the unpacked tree even if the run is interrupted while dpkg-deb or the reads are under
  // way.
  const platform::InterruptRemoval removal(tree->path());
  auto request = childRequest({"/usr/bin/dpkg-deb", "-x", debPath, tree->path()});
  // Combined output, so the first error line from either stream can explain a failed unpack.
  request.output = platform::OutputMode::Combined;
  const auto unpacked = platform::runProcess(request);
  if (!unpacked.succeeded()) {
    const std::string why = platform::firstErrorLine(unpacked.output);
    return platform::fail("dpkg-deb -x " + debPath + ": " + (why.empty() ? unpacked.failureText() : why));
  }
  const std::string docDir = kDocDir + package;
  DebChangelog changelog;
  // A doc directory that links to another package's directory ends the read with only
  // linkedPackage set. A link back to the same package, or one naming no package, is cleared and
  // read as a directory.
  if (auto target = linkTarget(tree->path() + "/" + docDir)) {
    changelog.linkedPackage = linkedDocPackage(*target, false);
    if (!changelog.linkedPackage.empty() && changelog.linkedPackage != package) {
      return changelog;
    }
    changelog.linkedPackage.clear();
  }
  // The doc directory is resolved within the unpacked tree; if it cannot be resolved or listed,
  // the package counts as having no doc directory.
  auto resolved = platform::resolveInTree(tree->path(), docDir);
  auto files = resolved ? platform::listDirectory(*resolved) : platform::Result<std::vector<std::string>>();
  if (!resolved || !files) {
    return platform::fail("no /" + docDir + " in " + debPath);
  }
  std::vector<std::string> names;
  for (const std::string& name : *files) {
    // A binNMU's own entries come first: changelog.Debian.<arch>.gz.
    if (name.starts_with("changelog.Debian.") && name.ends_with(".gz") && name != "changelog.Debian.gz") {
      names.push_back(name);
    }
  }
  // Only the first of these that exists is taken, changelog.Debian.gz before changelog.gz, and it
  // goes last, after any binNMU files.
  for (const char* name : {"changelog.Debian.gz", "changelog.gz"}) {
    if (std::find(files->begin(), files->end(), name) != files->end()) {
      names.emplace_back(name);
      break;
    }
  }
  // A changelog link that cannot be resolved inside the tree is checked for another package's
  // name. When one is found, texts already read are dropped, so the result carries either texts or
  // a linked package.
  for (const std::string& name : names) {
    const std::string path = docDir + "/" + name;
    if (auto target = linkTarget(*resolved + "/" + name); target && !platform::resolveInTree(tree->path(), path)) {
      // A changelog that links into another package's documentation lives there.
      changelog.linkedPackage = linkedDocPackage(*target, true);
      if (!changelog.linkedPackage.empty() && changelog.linkedPackage != package) {
        changelog.texts.clear();
        return changelog;
      }
      changelog.linkedPackage.clear();
    }
    // Any changelog that cannot be read fails the whole read, binNMU ones included.
    auto text = readCompressed(tree->path(), path);
    if (!text) {
      return tl::unexpected(text.error());
    }
    changelog.texts.push_back(std::move(*text));
  }
  // Fails when no main changelog was found even though binNMU texts were read: with only
  // changelog.Debian.amd64.gz present, names.back() is that file.
  if (changelog.texts.empty() || (names.back() != "changelog.Debian.gz" && names.back() != "changelog.gz")) {
    return platform::fail("no changelog in /" + docDir + " of " + debPath);
  }
  return changelog;
}
