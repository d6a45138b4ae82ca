/*
 * Gets .deb files for package and version pairs into a cache directory, trying three sources in
 * order: files already in the cache, the image's pool/ read through isoinfo, and a download with
 * the configured package tool. fetchDebs drops duplicate keys, fails invalid ones, settles each
 * key from the first source that has it, and passes the rest to Downloader. Downloader asks for
 * the whole set in one tool run and splits it only when a run yields nothing. Every key of the
 * input ends with exactly one entry in the result: the cached path or an error.
 */
#include "imgdelta/deb_fetch.h"

#include <sys/stat.h>

#include <cstdio>
#include <set>

#include "imgdelta/settings.h"
#include "platform/debian_syntax.h"
#include "platform/file_util.h"
#include "platform/interrupt_cleanup.h"
#include "platform/process_runner.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"

namespace {

// lstat, so a symbolic link is never taken as the .deb file itself.
bool isRegularFile(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Pool file names carry no epoch: "1:2.3-1" becomes "2.3-1".
std::string withoutEpoch(const std::string& version) {
  const std::size_t colon = version.find(':');
  return colon == std::string::npos ? version : version.substr(colon + 1);
}

// Writes each colon as %3a, the form apt uses in downloaded file names: "1:2.3-1" becomes
// "1%3a2.3-1".
std::string quotedVersion(const std::string& version) {
  std::string quoted;
  for (char c : version) {
    quoted += c == ':' ? std::string("%3a") : std::string(1, c);
  }
  return quoted;
}

// Finds, among file names, the .deb of name and version (its version text as
// versionText writes it) for the architecture, or an "all" package; any
// architecture when arch is empty. Empty when there is none.
std::string findDeb(const std::set<std::string>& files, const std::string& name, const std::string& versionText,
                    const std::string& arch) {
  // With an arch given, only the arch file and then the "all" file match. For example, libfoo1,
  // 1.0-1 and amd64 try libfoo1_1.0-1_amd64.deb, then libfoo1_1.0-1_all.deb.
  const std::string prefix = name + "_" + versionText + "_";
  for (const std::string& candidate : {arch, std::string("all")}) {
    if (!candidate.empty() && files.contains(prefix + candidate + ".deb")) {
      return prefix + candidate + ".deb";
    }
  }
  if (!arch.empty()) {
    return {};
  }
  // Without an arch, the sorted names starting with the prefix are scanned, and the first whose
  // remainder is a package-name-like word plus ".deb" is taken. Package names hold no underscore,
  // so files with extra underscore-separated parts are skipped.
  for (auto it = files.lower_bound(prefix); it != files.end() && it->starts_with(prefix); ++it) {
    const std::string middle = it->substr(prefix.size());
    if (middle.ends_with(".deb") && platform::isDebianPackageName(middle.substr(0, middle.size() - 4))) {
      return *it;
    }
  }
  return {};
}

// A directory that cannot be listed gives an empty set, so every lookup in it misses and the
// caller moves on to the next source.
std::set<std::string> listedFiles(const std::string& directory) {
  auto names = platform::listDirectory(directory);
  return names ? std::set<std::string>(names->begin(), names->end()) : std::set<std::string>();
}

// Reads the image's file list once: pool .deb base names to their paths.
std::map<std::string, std::string> poolFiles(const std::string& image) {
  // Lists the image's files with their Rock Ridge names. If isoinfo fails, the map is empty and
  // every uncached key falls through to the download.
  auto request = childRequest({"isoinfo", "-R", "-f", "-i", image});
  request.output = platform::OutputMode::StdoutOnly;
  const auto result = platform::runProcess(request);
  std::map<std::string, std::string> files;
  if (!result.succeeded()) {
    return files;
  }
  for (const std::string& path : platform::splitLines(result.output, platform::LastPiece::DropIfEmpty)) {
    if (path.starts_with("/pool/") && path.ends_with(".deb")) {
      // Keyed by base name; when two pool paths share a base name, emplace keeps the first one
      // listed.
      files.emplace(path.substr(path.rfind('/') + 1), path);
    }
  }
  return files;
}

// Copies one pool file of the image into the cache under the name apt would give it.
platform::Result<std::string> copyFromPool(const DebSources& sources, const std::string& poolPath,
                                           const std::string& cacheName) {
  // The pool file is extracted to standard output, and empty output counts as a failure too.
  auto request = childRequest({"isoinfo", "-R", "-x", poolPath, "-i", sources.image});
  request.output = platform::OutputMode::StdoutOnly;
  const auto result = platform::runProcess(request);
  if (!result.succeeded() || result.output.empty()) {
    return platform::fail("isoinfo cannot read " + poolPath + " of " + sources.image);
  }
  const std::string path = sources.cacheDir + "/" + cacheName;
  // Stored under the epoch-quoted name, which is the name the cache lookup in fetchDebs searches
  // for on later runs.
  if (auto written = platform::writeFileAtomically(path, result.output, 0644); !written) {
    return tl::unexpected(written.error());
  }
  return path;
}

// Names the wanted packages that a failed run's error lines mention.
std::set<std::size_t> namedInErrors(const std::string& output, const std::vector<DebKey>& batch,
                                    const std::string& arch) {
  std::set<std::size_t> named;
  // Only "E: " lines count. Each word is stripped of quotes and punctuation, then matched against
  // the key written as name, name:arch, name=version or name:arch=version.
  for (const std::string& line : platform::splitLines(output, platform::LastPiece::DropIfEmpty)) {
    if (!line.starts_with("E: ")) {
      continue;
    }
    std::set<std::string> words;
    for (const std::string& word : platform::splitAt(line, ' ')) {
      words.emplace(platform::trimCharacters(word, "'\"`,.;()"));
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const auto& [name, version] = batch[i];
      if (words.contains(name) || words.contains(name + ":" + arch) || words.contains(name + "=" + version) ||
          words.contains(name + ":" + arch + "=" + version)) {
        named.insert(i);
      }
    }
  }
  return named;
}

// Holds references to the caller's sources, progress and result map. total is the number of keys
// first handed over. done counts keys sent to runs, retried ones again, so the progress shown is
// capped at total.
struct Downloader {
  const DebSources& sources;
  const platform::ProgressLines& progress;
  std::map<DebKey, platform::Result<std::string>>& found;
  std::size_t total = 0;
  std::size_t done = 0;

  // Downloads batch in one run; what fails is settled or asked again in smaller runs.
  void download(const std::vector<DebKey>& batch) {
    if (batch.empty()) {
      return;
    }
    // A fresh directory per run keeps each run's files apart, so whatever is found there came from
    // this batch.
    auto directory = platform::TemporaryDirectory::create(sources.cacheDir + "/.download.XXXXXX");
    if (!directory) {
      for (const DebKey& key : batch) {
        found.insert_or_assign(key, tl::unexpected(directory.error()));
      }
      return;
    }
    const platform::InterruptRemoval removal(directory->path());
    std::vector<std::string> argv = {sources.tool, "download"};
    for (const auto& [name, version] : batch) {
      // Each key is asked for as name[:arch]=version, all in one tool command.
      argv.push_back(name + (sources.arch.empty() ? "" : ":" + sources.arch) + "=" + version);
    }
    done += batch.size();
    progress.step(std::min(done, total), total,
                  "download " + std::to_string(batch.size()) + " packages with " + sources.tool);
    auto request = childRequest(std::move(argv));
    request.workingDirectory = directory->path();
    request.output = platform::OutputMode::Combined;
    const auto result = platform::runProcess(request);
    // The result is judged by the files left behind, not by the exit status alone. A key counts as
    // fetched only if its .deb is a regular file and moving it into the cache succeeds.
    const std::set<std::string> files = listedFiles(directory->path());
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const auto& [name, version] = batch[i];
      const std::string file = findDeb(files, name, quotedVersion(version), sources.arch);
      const std::string from = directory->path() + "/" + file;
      const std::string to = sources.cacheDir + "/" + file;
      if (!file.empty() && isRegularFile(from) && std::rename(from.c_str(), to.c_str()) == 0) {
        found.insert_or_assign(batch[i], to);
      } else {
        missing.push_back(i);
      }
    }
    if (missing.empty()) {
      return;
    }
    // One reason serves every missing key. After a successful run, it is that no file came for the
    // first missing key; otherwise it is the run's first error line.
    const std::string why =
        result.succeeded() ? "the tool left no " + debFileName(batch[missing[0]].first, batch[missing[0]].second, "*")
                           : platform::firstErrorLine(result.output);
    const auto failure = [&](std::size_t i) {
      const std::string detail = why.empty() ? result.failureText() : why;
      found.insert_or_assign(batch[i], platform::fail(sources.tool + " download " + batch[i].first + "=" +
                                                      batch[i].second + " failed: " + detail));
    };
    // Something came: the run got past its names, and what is missing failed on its own.
    if (result.succeeded() || missing.size() < batch.size() || batch.size() == 1) {
      for (std::size_t i : missing) {
        failure(i);
      }
      return;
    }
    // Nothing came: the names its errors mention fail, the rest is asked again.
    const std::set<std::size_t> named = namedInErrors(result.output, batch, sources.arch);
    // Keys the errors name fail now, and only the others are asked again.
    std::vector<DebKey> rest;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (named.contains(i)) {
        failure(i);
      } else {
        rest.push_back(batch[i]);
      }
    }
    // When the errors name no key, the batch is halved and each half retried, until single-key
    // runs fail on their own. For example, 8 keys go 4+4, then 2+2, then 1+1.
    if (named.empty()) {
      const auto half = static_cast<std::ptrdiff_t>(rest.size() / 2);
      download({rest.begin(), rest.begin() + half});
      download({rest.begin() + half, rest.end()});
      return;
    }
    // The named keys have already failed, so the rest is retried whole; an empty rest returns at
    // once.
    download(rest);
  }
};

}  // namespace

// Builds the apt-style cache name: libfoo1, 1:2.3-1 and amd64 give libfoo1_1%3a2.3-1_amd64.deb.
std::string debFileName(const std::string& name, const std::string& version, const std::string& arch) {
  return name + "_" + quotedVersion(version) + "_" + arch + ".deb";
}

std::map<DebKey, platform::Result<std::string>> fetchDebs(const DebSources& sources, const std::vector<DebKey>& wanted,
                                                          const platform::ProgressLines& progress) {
  std::map<DebKey, platform::Result<std::string>> found;
  std::vector<DebKey> open;
  // Iterating a set drops duplicate keys. An invalid name or version fails without any source
  // being tried.
  for (const DebKey& key : std::set<DebKey>(wanted.begin(), wanted.end())) {
    if (!platform::isDebianPackageName(key.first) || !platform::isDebianVersion(key.second)) {
      found.emplace(key, platform::fail("not a valid package name and version: " + key.first + " " + key.second));
    } else {
      open.push_back(key);
    }
  }
  if (open.empty()) {
    return found;
  }
  // If the cache directory cannot be made, every valid key fails with that error.
  if (auto made = platform::makeDirectories(sources.cacheDir); !made) {
    for (const DebKey& key : open) {
      found.emplace(key, tl::unexpected(made.error()));
    }
    return found;
  }
  // The cache is listed once and searched per key with the epoch quoted, matching the names
  // downloads and pool copies are stored under.
  const std::set<std::string> cached = listedFiles(sources.cacheDir);
  std::vector<DebKey> notCached;
  for (const DebKey& key : open) {
    const std::string file = findDeb(cached, key.first, quotedVersion(key.second), sources.arch);
    if (!file.empty() && isRegularFile(sources.cacheDir + "/" + file)) {
      found.emplace(key, sources.cacheDir + "/" + file);
    } else {
      notCached.push_back(key);
    }
  }
  std::vector<DebKey> toDownload;
  std::map<std::string, std::string> pool;
  // isoinfo runs only when some key is missing from the cache.
  if (!notCached.empty()) {
    pool = poolFiles(sources.image);
  }
  std::set<std::string> poolNames;
  for (const auto& entry : pool) {
    poolNames.insert(entry.first);
  }
  for (const DebKey& key : notCached) {
    // Pool files carry no epoch.
    const std::string file = findDeb(poolNames, key.first, withoutEpoch(key.second), sources.arch);
    if (file.empty()) {
      toDownload.push_back(key);
      continue;
    }
    // The pool file's own architecture, between the last underscore and ".deb", is kept in the
    // cache name: libfoo1_1.0-1_all.deb gives "all".
    const std::string arch = file.substr(file.rfind('_') + 1, file.size() - file.rfind('_') - 5);
    // A failed copy is stored as that key's error; the key is not tried with the package tool.
    found.emplace(key, copyFromPool(sources, pool.at(file), debFileName(key.first, key.second, arch)));
  }
  if (toDownload.empty()) {
    return found;
  }
  // Without a package tool, every key absent from both cache and pool fails, with a message naming
  // the file pattern looked for.
  if (sources.tool.empty()) {
    for (const DebKey& key : toDownload) {
      found.emplace(key, platform::fail("the image holds no " + debFileName(key.first, withoutEpoch(key.second), "*") +
                                        " and no package tool is set"));
    }
    return found;
  }
  // All remaining keys go to a single tool run first, and their count is the progress total.
  Downloader downloader{sources, progress, found, toDownload.size()};
  downloader.download(toDownload);
  return found;
}
