// The objects of a real library tree, found by asking nm about every entry
// (one start each, links taken inside the tree) and by findObjects (libelf,
// each file read once, no process started); both object sets must be equal. Without arguments the tree
// is a copy of the files of this machine's libc6 package; with arguments, each
// argument is an unpacked package tree to measure.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "platform/contained_file.h"
#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"
#include "surfscan/abi_objects.h"

namespace {

namespace fs = std::filesystem;

// Copies the files of an installed package into tree as the package holds
// them: directories, links and regular files.
bool copyInstalledPackage(const std::string& package, const fs::path& tree) {
  platform::ProcessRequest request;
  request.argv = {"dpkg", "-L", package};
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult listed = platform::runProcess(request);
  if (!listed.succeeded()) {
    std::cerr << "dpkg -L " << package << ": " << listed.failureText() << '\n';
    return false;
  }
  for (const std::string& path : platform::splitLines(listed.output, platform::LastPiece::DropIfEmpty)) {
    const fs::path target = tree / fs::path(path).relative_path();
    std::error_code error;
    if (fs::is_directory(path, error)) {
      fs::create_directories(target);
    } else if (fs::is_symlink(fs::symlink_status(path, error))) {
      fs::create_directories(target.parent_path());
      fs::create_symlink(fs::read_symlink(path), target);
    } else if (fs::is_regular_file(path, error)) {
      fs::create_directories(target.parent_path());
      fs::copy_file(path, target, fs::copy_options::overwrite_existing);
    }
  }
  return true;
}

// Every entry of the tree, the tree itself first, links not followed.
void listEntries(const std::string& path, std::vector<std::string>& entries) {
  entries.push_back(path);
  if (!platform::isRealDirectory(path)) {
    return;
  }
  for (const std::string& name : platform::listDirectory(path).value_or(std::vector<std::string>{})) {
    listEntries(path + "/" + name, entries);
  }
}

// The keys of the entries that nm accepts when it is asked about each one,
// links taken inside the tree. Keys whose links nm could only follow out of
// the tree (to the machine's own files) go to outside instead.
std::set<std::string> nmOnEveryEntry(const std::string& tree, std::size_t& starts, std::vector<std::string>& outside) {
  std::vector<std::string> entries;
  listEntries(tree, entries);
  std::set<std::string> keys;
  for (const std::string& entry : entries) {
    const std::string key = platform::trimBlanks(entry.substr(tree.size()));
    const platform::Result<std::string> resolved = platform::resolveInTree(tree, entry.substr(tree.size()));
    platform::ProcessRequest request;
    request.argv = {"nm", "-D", resolved ? *resolved : entry};
    ++starts;
    if (platform::runProcess(request).succeeded()) {
      if (resolved) {
        keys.insert(key);
      } else {
        outside.push_back(key);
      }
    }
  }
  return keys;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool measure(const std::string& tree) {
  std::size_t everyEntryStarts = 0;
  std::vector<std::string> outside;
  auto start = std::chrono::steady_clock::now();
  const std::set<std::string> everyEntry = nmOnEveryEntry(tree, everyEntryStarts, outside);
  const double everyEntrySeconds = secondsSince(start);

  start = std::chrono::steady_clock::now();
  const TreeObjects found = findObjects(tree);
  const double foundSeconds = secondsSince(start);
  std::set<std::string> foundKeys;
  for (const auto& [pairing, object] : found.objects) {
    foundKeys.insert(object.key);
  }

  std::printf(
      "%s\n  %zu objects; nm on every entry: %zu starts, %.2f s; findObjects: %zu files read, %.2f s; "
      "%.1fx faster\n",
      tree.c_str(), foundKeys.size(), everyEntryStarts, everyEntrySeconds, found.facts.size(), foundSeconds,
      everyEntrySeconds / foundSeconds);
  for (const std::string& key : outside) {
    std::printf("  %s: nm reads it only through a link out of the tree, so it is no object\n", key.c_str());
  }
  if (foundKeys != everyEntry) {
    std::cerr << "  object sets differ\n";
    for (const std::string& key : everyEntry) {
      if (foundKeys.count(key) == 0) {
        std::cerr << "  only nm on every entry: " << key << '\n';
      }
    }
    for (const std::string& key : foundKeys) {
      if (everyEntry.count(key) == 0) {
        std::cerr << "  only findObjects: " << key << '\n';
      }
    }
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  auto directory = platform::TemporaryDirectory::create("/tmp/surfscan_abi_bench_XXXXXX");
  if (!directory) {
    std::cerr << directory.error().message << '\n';
    return 1;
  }
  const fs::path scratch = directory->path();
  std::vector<std::string> trees(argv + 1, argv + argc);
  if (trees.empty()) {
    const fs::path tree = scratch / "libc6";
    if (!copyInstalledPackage("libc6", tree)) {
      return 1;
    }
    trees.push_back(tree.string());
  }
  bool equal = true;
  for (const std::string& tree : trees) {
    equal = measure(tree) && equal;
  }
  return equal ? 0 : 1;
}
