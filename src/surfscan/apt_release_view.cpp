/*
 * Reads the packages each apt configuration would install by forking one reader per configuration
 * file and running them all at the same time. Each reader points libapt-pkg at its file through
 * APT_CONFIG, builds the cache and policy, and prints one tab-separated record per native package
 * that has a candidate version. The parent waits for every reader and gathers each reader's
 * standard output. It then parses the records into a name-keyed view per file. A reader's nonzero
 * exit or an empty view fails the whole read, and files are judged in the order given.
 */
#include "surfscan/apt_release_view.h"

#include <apt-pkg/cachefile.h>
#include <apt-pkg/configuration.h>
#include <apt-pkg/debversion.h>
#include <apt-pkg/error.h>
#include <apt-pkg/init.h>
#include <apt-pkg/pkgcache.h>
#include <apt-pkg/pkgsystem.h>
#include <apt-pkg/policy.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "platform/contained_file.h"
#include "platform/forked_job.h"
#include "platform/text.h"

namespace {

// Fields of one record line, as the reader writes them.
enum RecordField { kName, kVersion, kSection, kSource, kProvides, kReplaces, kBreaks, kFieldCount };

// Maps a null libapt-pkg string to an empty one, so an absent version, section or source prints as
// an empty column and the column count stays the same.
std::string text(const char* value) { return value == nullptr ? std::string() : std::string(value); }

// Appends one relation to a field text, as a Packages index writes it.
void appendRelation(std::string& field, const char* name, const char* op, const char* version) {
  // The separator goes only between relations: "a" and then "b" with ">=" and "2" give "a, b (>=
  // 2)".
  if (!field.empty()) {
    field += ", ";
  }
  field += text(name);
  // A relation without a version is written as its bare name, and the operator is then ignored.
  if (version != nullptr && *version != '\0') {
    field += " (" + text(op) + " " + version + ")";
  }
}

// Keeps only the part after the last slash: "contrib/libs" gives "libs", and "libs" with no slash
// stays as it is.
std::string sectionWithoutArea(const char* section) {
  const std::string value = text(section);
  const std::size_t slash = value.rfind('/');
  return slash == std::string::npos ? value : value.substr(slash + 1);
}

// Writes apt's pending messages on standard error and gives the failure status.
int aptFailed() {
  // Prints only messages at error level, and flushes them so the text is out before the reader
  // reports its failure status.
  _error->DumpErrors(std::cerr, GlobalError::ERROR);
  std::cerr.flush();
  return 1;
}

// Runs in the forked reader: one record per candidate on standard output.
int writeCandidates(const std::string& aptConfigPath) {
  // libapt-pkg reads the file APT_CONFIG names first and lets it choose the
  // configuration parts read after it, exactly as apt does.
  if (::setenv("APT_CONFIG", aptConfigPath.c_str(), 1) != 0) {
    std::cerr << "E: cannot set APT_CONFIG\n";
    return 1;
  }
  // The configuration must be read before the system is initialised, and errors queued by either
  // step count even when both calls return true.
  if (!pkgInitConfig(*_config) || !pkgInitSystem(*_config, _system) || _error->PendingError()) {
    return aptFailed();
  }
  pkgCacheFile cacheFile;
  pkgCache* cache = cacheFile.GetPkgCache();
  // The policy is only asked for once the cache was built; a null from either step, or any queued
  // error, ends the reader with apt's messages.
  pkgPolicy* policy = cache == nullptr ? nullptr : cacheFile.GetPolicy();
  if (policy == nullptr || _error->PendingError()) {
    return aptFailed();
  }
  // Each group yields at most one package, the one of the native architecture, so groups that hold
  // only foreign-architecture packages are skipped.
  for (pkgCache::GrpIterator group = cache->GrpBegin(); !group.end(); ++group) {
    pkgCache::PkgIterator package = group.FindPkg("native");
    if (package.end()) {
      continue;
    }
    // The candidate is the version the policy would install; a package with none is not written at
    // all.
    pkgCache::VerIterator candidate = policy->GetCandidateVer(package);
    if (candidate.end()) {
      continue;
    }
    std::string provides;
    for (pkgCache::PrvIterator provide = candidate.ProvidesList(); !provide.end(); ++provide) {
      // Provides that apt adds implicitly for multi-arch are left out, so the field lists only
      // relations an index states.
      if (!provide.IsMultiArchImplicit()) {
        appendRelation(provides, provide.Name(), "=", provide.ProvideVersion());
      }
    }
    std::string replaces;
    std::string breaks;
    for (pkgCache::DepIterator dependency = candidate.DependsList(); !dependency.end(); ++dependency) {
      if (dependency.IsMultiArchImplicit()) {
        continue;
      }
      if (dependency->Type == pkgCache::Dep::Replaces) {
        appendRelation(replaces, dependency.TargetPkg().Name(), dependency.CompType(), dependency.TargetVer());
      } else if (dependency->Type == pkgCache::Dep::DpkgBreaks) {
        appendRelation(breaks, dependency.TargetPkg().Name(), dependency.CompType(), dependency.TargetVer());
      }
    }
    // The column order here (name, version, section, source, provides, replaces, breaks) must
    // match RecordField, because parseRecords finds every field by those indices.
    std::cout << package.Name() << '\t' << text(candidate.VerStr()) << '\t' << sectionWithoutArea(candidate.Section())
              << '\t' << text(candidate.SourcePkgName()) << '\t' << provides << '\t' << replaces << '\t' << breaks
              << '\n';
  }
  std::cout.flush();
  // A failed write on standard output turns into exit status 1, which the parent reports as a
  // failure of this file.
  return std::cout ? 0 : 1;
}

ReleaseView parseRecords(const std::string& records) {
  ReleaseView view;
  // An unterminated last piece is dropped, so a record cut short mid-line never enters the view.
  for (const std::string& line : platform::splitLines(records, platform::LastPiece::DropUnterminated)) {
    const std::vector<std::string> fields = platform::splitAt(line, '\t');
    // A line with other than seven tab-separated fields is skipped.
    if (fields.size() != kFieldCount) {
      continue;
    }
    // ReleasePackage puts source before section, which is not the column order, so each field is
    // picked by its enum name.
    ReleasePackage entry{fields[kName],     fields[kVersion],  fields[kSource], fields[kSection],
                         fields[kProvides], fields[kReplaces], fields[kBreaks]};
    // For a repeated name, emplace keeps the first record.
    view.emplace(fields[kName], std::move(entry));
  }
  return view;
}

// What a finished reader wrote on one stream.
std::string streamText(const platform::ForkedJob& job, int stream) {
  // Joins the chunks of one stream in the order the job holds them, ignoring the other stream.
  std::string collected;
  for (const platform::OutputChunk& chunk : job.output()) {
    if (chunk.stream == stream) {
      collected += chunk.text;
    }
  }
  return collected;
}

// Gives the whole text when it has no line feed.
std::string firstLine(const std::string& value) { return value.substr(0, value.find('\n')); }

}  // namespace

// Every file is checked as a readable regular file before any reader is forked, so a bad path
// fails without starting any process.
platform::Result<std::vector<ReleaseView>> readReleaseViews(const std::vector<std::string>& aptConfigPaths) {
  for (const std::string& path : aptConfigPaths) {
    if (const platform::Result<std::string> readable = platform::readRegularFileStart(path, 1); !readable) {
      return platform::fail("apt configuration " + path + ": " + readable.error().message);
    }
  }
  // readers owns the jobs, and running holds plain pointers to the same jobs for waitForAnyJob.
  std::vector<std::unique_ptr<platform::ForkedJob>> readers;
  std::vector<platform::ForkedJob*> running;
  for (const std::string& path : aptConfigPaths) {
    platform::Result<std::unique_ptr<platform::ForkedJob>> started =
        platform::ForkedJob::start([path] { return writeCandidates(path); });
    if (!started) {
      return platform::fail("apt configuration " + path + ": " + started.error().message);
    }
    running.push_back(started->get());
    readers.push_back(std::move(*started));
  }
  // Waits until every reader has finished, blocking for the next one each time some are still
  // running.
  for (;;) {
    bool allFinished = true;
    for (const platform::ForkedJob* reader : running) {
      allFinished = allFinished && reader->finished();
    }
    if (allFinished) {
      break;
    }
    platform::waitForAnyJob(running);
  }
  std::vector<ReleaseView> views;
  for (std::size_t index = 0; index < readers.size(); ++index) {
    const platform::ForkedJob& reader = *readers[index];
    // Results are examined in configuration order, so the reported failure belongs to the first
    // failing file in order, not to the first reader that ended.
    if (reader.exitStatus() != 0) {
      const std::string said = firstLine(streamText(reader, STDERR_FILENO));
      return platform::fail("apt configuration " + aptConfigPaths[index] + ": " +
                            (said.empty() ? "reader ended with " + reader.endText() : said));
    }
    ReleaseView view = parseRecords(streamText(reader, STDOUT_FILENO));
    // Every package would look removed or added: the indexes were never fetched.
    if (view.empty()) {
      return platform::fail("apt configuration " + aptConfigPaths[index] +
                            ": its package indexes hold no package (run apt-get update with it)");
    }
    views.push_back(std::move(view));
  }
  return views;
}

// debVS is libapt-pkg's Debian version system: "1:1.0" is newer than "2.0" because the epoch is
// compared first, and equal versions give false.
bool aptVersionNewer(const std::string& a, const std::string& b) { return debVS.CmpVersion(a, b) > 0; }
