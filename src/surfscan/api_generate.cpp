#include "surfscan/api_generate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/contained_file.h"
#include "platform/file_util.h"
#include "platform/interrupt_cleanup.h"
#include "platform/json_decoder.h"
#include "platform/logger.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"
#include "platform/unique_fd.h"
#include "surfscan/api_document.h"
#include "surfscan/api_records.h"
#include "surfscan/console_log.h"
#include "surfscan/tag_generator.h"

namespace {

// Argument bytes per batched generator run, well below the kernel's limits.
constexpr std::size_t kBatchArgumentBytes = 256 * 1024;

bool hasSuffix(const std::string& name, PolicyType kind) {
  switch (kind) {
  case PolicyCSource:
    return name.ends_with(".c") || name.ends_with(".cc") || name.ends_with(".cpp");
  case PolicyCHeader:
    return name.ends_with(".h");
  case PolicyGo:
    return name.ends_with(".go");
  }
  return false;
}

bool isReadableFile(const std::string& path) {
  // O_NONBLOCK: a FIFO must not hang the walk.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  return fd && ::fstat(fd.get(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// Removes whatever entry is at path, a link included (never its target); a
// directory is left alone.
void removeEntry(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
    ::unlink(path.c_str());
  }
}

// Tells whether path, relative to the tree that is the current directory,
// leads to a regular file without leaving the tree: the generator follows
// links, so a header linked to a host file, a FIFO or a device is never scanned.
bool isRegularFileInTree(const std::string& path) {
  const platform::Result<std::string> resolved = platform::resolveInTree(".", path);
  struct stat status {};
  return resolved && ::lstat(resolved->c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A path the batched run can report back exactly: a C or C++ file whose name
// survives the generator's JSON output unchanged.
bool batchable(const ScanFile& file) {
  if (file.Type == PolicyGo) {
    return false;
  }
  if (platform::sanitizeUtf8(file.FilePath) != file.FilePath) {
    return false;
  }
  return std::none_of(file.FilePath.begin(), file.FilePath.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

// What the batched runs built for one file: its records as the tags stream
// in; once its line is taken, where that line went among the document's
// lines (kNoLine when the file gave none).
struct FileBuild {
  explicit FileBuild(PolicyType language) : builder(language) {}
  HeaderBuilder builder;
  std::optional<std::size_t> taken;
};

using TagGroups = std::unordered_map<std::string, FileBuild>;

// How one generator run over a chunk of files went.
enum class BatchRun {
  Read,          // its tags are in the groups
  Failed,        // it did not run or failed: its files run one by one
  WroteNothing,  // it succeeded but left no usable tag file: the generation fails
};

BatchRun runBatch(const std::vector<const ScanFile*>& chunk, const std::string& tagFile,
                  const std::vector<std::string>& definitions, TagGroups& groups) {
  removeEntry(tagFile);
  std::vector<std::string> paths;
  paths.reserve(chunk.size());
  for (const ScanFile* file : chunk) {
    paths.push_back(file->FilePath);
  }
  if (!execCtagsBatch(paths, tagFile, definitions)) {
    return BatchRun::Failed;
  }
  TagGroups chunkGroups;
  for (const ScanFile* file : chunk) {
    chunkGroups.try_emplace(file->FilePath, file->Type);  // a file without tags is still known to have run
  }
  // The tag file streams by: a large header's tags are never all held at once.
  const platform::Result<void> read = readCTags(tagFile, [&](const CTagsStruct& tag) {
    // Pseudo-tags carry a value in "path" but no kind; per-file runs ignore them too.
    if (tag.Kind.empty()) {
      return;
    }
    if (auto group = chunkGroups.find(tag.Path); group != chunkGroups.end()) {
      group->second.builder.add(tag);
    }
  });
  if (!read) {
    return BatchRun::WroteNothing;
  }
  groups.merge(chunkGroups);
  return BatchRun::Read;
}

// Returns the tags of the batchable files grouped by path; nothing when a run
// wrote no usable tag file.
std::optional<TagGroups> runBatches(const std::vector<ScanFile>& files, const std::string& tagFile,
                                    const std::vector<std::string>& definitions) {
  TagGroups groups;
  std::set<std::string> seen;
  std::vector<const ScanFile*> chunk;
  std::size_t chunkBytes = 0;
  bool usable = true;
  const auto flush = [&] {
    if (!chunk.empty() && usable) {
      usable = runBatch(chunk, tagFile, definitions, groups) != BatchRun::WroteNothing;
    }
    chunk.clear();
    chunkBytes = 0;
  };
  for (const ScanFile& file : files) {
    if (!batchable(file) || !seen.insert(file.FilePath).second) {
      continue;
    }
    if (chunkBytes + file.FilePath.size() + 1 > kBatchArgumentBytes) {
      flush();
    }
    chunk.push_back(&file);
    chunkBytes += file.FilePath.size() + 1;
  }
  flush();
  if (!usable) {
    return std::nullopt;
  }
  return groups;
}

// Logs why the generation fails: a generator run exited 0 but left no usable tag file.
void logUnusableTagFile(const std::string& tagFile) {
  platform::logLine("the tag generator wrote no usable tag file " + tagFile);
}

}  // namespace

std::string joinPath(const std::string& first, const std::string& second) {
  std::string joined = first.empty() ? second : (second.empty() ? first : first + "/" + second);
  if (joined.empty()) {
    return "";
  }
  const bool rooted = joined.front() == '/';
  std::vector<std::string> parts;
  for (std::string& part : platform::splitAt(joined, '/')) {
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
  }
  const std::string clean = (rooted ? "/" : "") + platform::join(parts, "/");
  return clean.empty() ? "." : clean;
}

platform::Result<std::vector<std::string>> getAllFiles(const std::string& path, PolicyType kind) {
  if (isReadableFile(path)) {
    if (hasSuffix(path, kind)) {
      return std::vector<std::string>{path};
    }
    return std::vector<std::string>{};
  }
  const platform::Result<std::vector<std::string>> names = platform::listDirectory(path);
  if (!names) {
    return tl::unexpected(names.error());
  }
  std::vector<std::string> files;
  std::vector<std::string> subdirectories;
  for (const std::string& name : *names) {
    const std::string child = path + "/" + name;
    // A link to a directory is an ordinary entry, never followed.
    if (platform::isRealDirectory(child)) {
      if (name.front() != '.') {
        subdirectories.push_back(child);
      }
    } else if (hasSuffix(name, kind)) {
      files.push_back(child);
    }
  }
  for (const std::string& subdirectory : subdirectories) {
    if (platform::Result<std::vector<std::string>> below = getAllFiles(subdirectory, kind)) {
      files.insert(files.end(), below->begin(), below->end());
    }
  }
  return files;
}

std::vector<ScanFile> getLanguagesHeaderFiles(const std::string& scanRoot,
                                              const std::vector<std::string>& subdirectories, PolicyType kind) {
  std::vector<ScanFile> headers;
  for (const std::string& subdirectory : subdirectories) {
    const platform::Result<std::vector<std::string>> files = getAllFiles(joinPath(scanRoot, subdirectory), kind);
    if (!files) {
      continue;
    }
    for (const std::string& file : *files) {
      headers.push_back(ScanFile{scanRoot, file, kind});
    }
  }
  return headers;
}

namespace {

// Collects the regular files inside the tree of the language asked for
// ("C", "C/C++", "Go", anything else both Go and C/C++ headers).
std::vector<ScanFile> collectScanFiles(const std::string& scanRoot, const std::vector<std::string>& subdirectories,
                                       const std::string& language) {
  std::vector<ScanFile> files;
  const auto collect = [&](PolicyType kind) {
    for (ScanFile& found : getLanguagesHeaderFiles(scanRoot, subdirectories, kind)) {
      if (isRegularFileInTree(found.FilePath)) {
        files.push_back(std::move(found));
      }
    }
  };
  if (language == "C" || language == "c") {
    collect(PolicyCSource);
  } else if (language == "C/C++" || language == "c/c++") {
    collect(PolicyCHeader);
  } else if (language == "Go" || language == "go") {
    collect(PolicyGo);
  } else {
    collect(PolicyGo);
    collect(PolicyCHeader);
  }
  return files;
}

// Builds the document's lines, one per file that yields tags, from the
// batched run's groups, else from a run of the generator over that file
// alone; nothing when a tag file is unusable.
std::optional<std::vector<std::string>> documentLines(const std::vector<ScanFile>& files, TagGroups& groups,
                                                      const std::string& tagFile,
                                                      const std::vector<std::string>& definitions) {
  std::vector<std::string> lines;
  for (const ScanFile& file : files) {
    const std::string recordPath =
        file.FilePath.size() > file.CurrentDir.size() ? file.FilePath.substr(file.CurrentDir.size() + 1) : "";
    std::string line;
    if (auto group = groups.find(file.FilePath); group != groups.end()) {
      FileBuild& build = group->second;
      if (build.taken) {
        // The same file listed again: the same line again.
        if (*build.taken != kNoLine) {
          lines.push_back(lines[*build.taken]);
        }
        continue;
      }
      line = build.builder.takeLine(recordPath);
      build.taken = line.empty() ? kNoLine : lines.size();
    } else {
      removeEntry(tagFile);
      const bool ran =
          file.Type == PolicyGo ? execGoCtags(file.FilePath, tagFile) : execCtags(file.FilePath, tagFile, definitions);
      if (!ran) {
        continue;
      }
      platform::Result<std::string> generated = generateHeaderJson(recordPath, tagFile, file.Type);
      if (!generated) {
        logUnusableTagFile(tagFile);
        return std::nullopt;
      }
      line = std::move(*generated);
    }
    if (!line.empty()) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace

Outcome<Verdict> doApiGenerate(const std::string& scanRoot, const std::vector<std::string>& subdirectories,
                               const std::string& language, const std::vector<std::string>& definitions,
                               const std::string& documentPath, TagRunMode mode) {
  if (scanRoot.empty()) {
    platform::logLine("dir path is empty");
    return Verdict::Failed;
  }
  if (documentPath.empty()) {
    platform::logLine("json path is empty");
    return Verdict::Failed;
  }
  removeEntry(documentPath);
  const std::vector<ScanFile> files = collectScanFiles(scanRoot, subdirectories, language);

  // A directory of our own (mode 0700): nobody else can take, replace or
  // read the tag file's name while the generator writes it.
  platform::Result<platform::TemporaryDirectory> tagDirectory =
      platform::TemporaryDirectory::create("/tmp/surfscan-tagsXXXXXX");
  if (!tagDirectory) {
    return tl::unexpected(RunStop{tagDirectory.error().message, StopChannel::StandardError, 2});
  }
  // An interrupted run must not leave the tag directory in /tmp.
  const platform::InterruptRemoval tagDirectoryRemoval(tagDirectory->path());
  const std::string tagFile = tagDirectory->path() + "/tags";

  TagGroups groups;
  if (mode == TagRunMode::Batched) {
    std::optional<TagGroups> batched = runBatches(files, tagFile, definitions);
    if (!batched) {
      logUnusableTagFile(tagFile);
      return Verdict::Failed;
    }
    groups = std::move(*batched);
  }
  const std::optional<std::vector<std::string>> lines = documentLines(files, groups, tagFile, definitions);
  if (!lines) {
    return Verdict::Failed;
  }
  if (platform::Result<void> written = writeJson(*lines, documentPath); !written) {
    // This tree's check fails; a change list goes on with the next package.
    platform::logLine(written.error().message);
    return Verdict::Failed;
  }
  return Verdict::Passed;
}

Outcome<Verdict> createJson(const std::string& sourceTree, const std::string& documentPath, TagRunMode mode) {
  // A descriptor survives any path trouble on the way back.
  platform::UniqueFd start(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!start || ::chdir(sourceTree.c_str()) != 0) {
    return Verdict::Failed;
  }
  // The check's one definition is empty: the generator gets "-D ''".
  Outcome<Verdict> generated = doApiGenerate(".", {"."}, "c/c++", {""}, documentPath, mode);
  if (::fchdir(start.get()) != 0) {
    platform::logLine("cannot return to the starting directory: " + systemReason(errno));
  }
  return generated;
}
