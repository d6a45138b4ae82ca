#include "surfscan/api_generate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <set>

#include "platform/file_util.h"
#include "platform/interrupt_cleanup.h"
#include "platform/json_decoder.h"
#include "platform/logger.h"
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

// Makes the tag file "/tmp/solvik-abigail" + nine random digits, new and exclusive.
platform::Result<std::string> createTagFile() {
  std::random_device seed;
  std::mt19937_64 generator(seed());
  std::uniform_int_distribution<int> digit(0, 9);
  int lastError = EEXIST;
  std::string path;
  for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt) {
    path = "/tmp/solvik-abigail";
    for (int i = 0; i < 9; ++i) {
      path += static_cast<char>('0' + digit(generator));
    }
    platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd) {
      return path;
    }
    lastError = errno;
  }
  return platform::fail("open " + path + ": " + systemReason(lastError));
}

// A dangling link is left alone: its status cannot be read.
void removeIfExists(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    ::unlink(path.c_str());
  }
}

// A path the batched run can report back exactly: a regular file whose name
// survives the generator's JSON output unchanged.
bool batchable(const LanguangeHeader& file) {
  if (file.Type == PolicyGo) {
    return false;
  }
  struct stat status {};
  if (::stat(file.FilePath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  if (platform::sanitizeUtf8(file.FilePath) != file.FilePath) {
    return false;
  }
  return std::none_of(file.FilePath.begin(), file.FilePath.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

using TagGroups = std::map<std::string, std::vector<CTagsStruct>>;

// Runs the generator over one chunk of files and adds their tags, grouped by
// path, to groups; false when the run failed (its files then run one by one).
bool runBatch(const std::vector<std::string>& paths, const std::string& tagFile,
              const std::vector<std::string>& definitions, TagGroups& groups) {
  removeIfExists(tagFile);
  if (!execCtagsBatch(paths, tagFile, definitions)) {
    return false;
  }
  const platform::Result<std::string> content = readForLines(tagFile);
  if (!content) {
    return false;
  }
  for (const std::string& path : paths) {
    groups[path];  // a file without tags is still known to have run
  }
  for (const std::string& line : platform::splitLines(*content, platform::LastPiece::DropUnterminated)) {
    CTagsStruct tag = decodeCTag(line);
    // Pseudo-tags carry a value in "path" but no kind; per-file runs ignore them too.
    if (tag.Kind.empty()) {
      continue;
    }
    auto group = groups.find(tag.Path);
    if (group != groups.end()) {
      group->second.push_back(std::move(tag));
    }
  }
  return true;
}

TagGroups runBatches(const std::vector<LanguangeHeader>& files, const std::string& tagFile,
                     const std::vector<std::string>& definitions) {
  TagGroups groups;
  std::set<std::string> seen;
  std::vector<std::string> chunk;
  std::size_t chunkBytes = 0;
  const auto flush = [&] {
    if (!chunk.empty()) {
      TagGroups chunkGroups;
      if (runBatch(chunk, tagFile, definitions, chunkGroups)) {
        groups.merge(chunkGroups);
      }
    }
    chunk.clear();
    chunkBytes = 0;
  };
  for (const LanguangeHeader& file : files) {
    if (!batchable(file) || !seen.insert(file.FilePath).second) {
      continue;
    }
    if (chunkBytes + file.FilePath.size() + 1 > kBatchArgumentBytes) {
      flush();
    }
    chunk.push_back(file.FilePath);
    chunkBytes += file.FilePath.size() + 1;
  }
  flush();
  return groups;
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

std::vector<LanguangeHeader> getLanguagesHeaderFiles(const std::string& scanRoot,
                                                     const std::vector<std::string>& subdirectories, PolicyType kind) {
  std::vector<LanguangeHeader> headers;
  for (const std::string& subdirectory : subdirectories) {
    const platform::Result<std::vector<std::string>> files = getAllFiles(joinPath(scanRoot, subdirectory), kind);
    if (!files) {
      continue;
    }
    for (const std::string& file : *files) {
      headers.push_back(LanguangeHeader{scanRoot, file, kind});
    }
  }
  return headers;
}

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
  removeIfExists(documentPath);

  std::vector<LanguangeHeader> files;
  const auto collect = [&](PolicyType kind) {
    std::vector<LanguangeHeader> found = getLanguagesHeaderFiles(scanRoot, subdirectories, kind);
    files.insert(files.end(), found.begin(), found.end());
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

  const platform::Result<std::string> tagFile = createTagFile();
  if (!tagFile) {
    return tl::unexpected(RunStop{tagFile.error().message, StopChannel::StandardError, 2});
  }
  // An interrupted run must not leave the tag file in /tmp.
  const platform::InterruptRemoval tagFileRemoval(*tagFile);

  TagGroups groups;
  if (mode == TagRunMode::Batched) {
    groups = runBatches(files, *tagFile, definitions);
  }
  std::vector<std::string> lines;
  for (const LanguangeHeader& file : files) {
    const std::string recordPath =
        file.FilePath.size() > file.CurrentDir.size() ? file.FilePath.substr(file.CurrentDir.size() + 1) : "";
    std::string line;
    if (auto group = groups.find(file.FilePath); group != groups.end()) {
      line = buildHeaderJson(recordPath, group->second, file.Type);
    } else {
      removeIfExists(*tagFile);
      const bool ran = file.Type == PolicyGo ? execGoCtags(file.FilePath, *tagFile)
                                             : execCtags(file.FilePath, *tagFile, definitions);
      if (!ran) {
        continue;
      }
      line = generateHeaderJson(recordPath, *tagFile, file.Type);
    }
    if (!line.empty()) {
      lines.push_back(std::move(line));
    }
  }
  removeIfExists(*tagFile);
  if (platform::Result<void> written = writeJson(lines, documentPath); !written) {
    return tl::unexpected(RunStop{written.error().message, StopChannel::Logger, 1});
  }
  return Verdict::Passed;
}

Outcome<Verdict> createJson(const std::string& sourceTree, const std::string& scanRoot, const std::string& documentPath,
                            const std::string& selector, const std::vector<std::string>& definitions, TagRunMode mode) {
  // A descriptor survives any path trouble on the way back.
  platform::UniqueFd start(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!start || ::chdir(sourceTree.c_str()) != 0) {
    return Verdict::Failed;
  }
  const std::string language = selector == "0" ? "c/c++" : "go";
  Outcome<Verdict> generated = doApiGenerate(scanRoot, {"."}, language, definitions, documentPath, mode);
  if (::fchdir(start.get()) != 0) {
    platform::logLine("cannot return to the starting directory: " + systemReason(errno));
  }
  return generated;
}
