#include "surfscan/api_generate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/contained_file.h"
#include "platform/file_util.h"
#include "platform/interrupt_cleanup.h"
#include "platform/json_decoder.h"
#include "platform/logger.h"
#include "platform/temporary_directory.h"
#include "surfscan/api_document.h"
#include "surfscan/api_records.h"
#include "surfscan/tag_generator.h"

namespace {

// Argument bytes per batched generator run, well below the kernel's limits.
constexpr std::size_t kBatchArgumentBytes = 256 * 1024;

// Removes whatever entry is at path, a link included (never its target); a
// directory is left alone.
void removeEntry(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
    ::unlink(path.c_str());
  }
}

// Tells whether path leads to a regular file without leaving the tree: the
// generator follows links, so a header linked to a host file, a FIFO or a
// device is never scanned.
bool isRegularFileInTree(const std::string& tree, const std::string& path) {
  const platform::Result<std::string> resolved = platform::resolveInTree(tree, path);
  struct stat status {};
  return resolved && ::lstat(resolved->c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Returns the name the generator gets for a header and reports its tags
// under: "./" first, so that no name is ever read as an option.
std::string generatorPath(const std::string& header) { return "./" + header; }

// A header the batched run can report back exactly: one whose name survives
// the generator's JSON output unchanged.
bool batchable(const std::string& header) {
  if (platform::sanitizeUtf8(header) != header) {
    return false;
  }
  return std::none_of(header.begin(), header.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Each batched header's records, built as its tags stream in, by generator path.
using TagGroups = std::unordered_map<std::string, HeaderBuilder>;

// How one generator run over a chunk of headers went.
enum class BatchRun {
  Read,          // its tags are in the groups
  Failed,        // it did not run or failed: its headers run one by one
  WroteNothing,  // it succeeded but left no usable tag file: the generation fails
};

BatchRun runBatch(const std::string& tree, const std::vector<std::string>& chunk, const std::string& tagFile,
                  TagGroups& groups) {
  removeEntry(tagFile);
  if (!execCtags(tree, chunk, tagFile)) {
    return BatchRun::Failed;
  }
  TagGroups chunkGroups;
  for (const std::string& path : chunk) {
    chunkGroups.try_emplace(path, PolicyCHeader);  // a header without tags is still known to have run
  }
  // The tag file streams by: a large header's tags are never all held at once.
  const platform::Result<void> read = readCTags(tagFile, [&](const CTagsStruct& tag) {
    // Pseudo-tags carry a value in "path" but no kind; per-file runs ignore them too.
    if (tag.Kind.empty()) {
      return;
    }
    if (auto group = chunkGroups.find(tag.Path); group != chunkGroups.end()) {
      group->second.add(tag);
    }
  });
  if (!read) {
    return BatchRun::WroteNothing;
  }
  groups.merge(chunkGroups);
  return BatchRun::Read;
}

// Returns the tags of the batchable headers grouped by generator path;
// nothing when a run wrote no usable tag file.
std::optional<TagGroups> runBatches(const std::string& tree, const std::vector<std::string>& headers,
                                    const std::string& tagFile) {
  TagGroups groups;
  std::vector<std::string> chunk;
  std::size_t chunkBytes = 0;
  bool usable = true;
  const auto flush = [&] {
    if (!chunk.empty() && usable) {
      usable = runBatch(tree, chunk, tagFile, groups) != BatchRun::WroteNothing;
    }
    chunk.clear();
    chunkBytes = 0;
  };
  for (const std::string& header : headers) {
    if (!batchable(header)) {
      continue;
    }
    std::string path = generatorPath(header);
    if (chunkBytes + path.size() + 1 > kBatchArgumentBytes) {
      flush();
    }
    chunkBytes += path.size() + 1;
    chunk.push_back(std::move(path));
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

// Builds the document's lines, one per header that yields tags, from the
// batched run's groups, else from a run of the generator over that header
// alone; nothing when a tag file is unusable.
std::optional<std::vector<std::string>> documentLines(const std::string& tree, const std::vector<std::string>& headers,
                                                      TagGroups& groups, const std::string& tagFile) {
  std::vector<std::string> lines;
  for (const std::string& header : headers) {
    const std::string path = generatorPath(header);
    std::string line;
    if (auto group = groups.find(path); group != groups.end()) {
      line = group->second.takeLine(header);
    } else {
      removeEntry(tagFile);
      if (!execCtags(tree, {path}, tagFile)) {
        continue;
      }
      platform::Result<std::string> generated = generateHeaderJson(header, tagFile, PolicyCHeader);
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

void listHeadersBelow(const std::string& tree, const std::string& relative, std::vector<std::string>& headers) {
  const platform::Result<std::vector<std::string>> names =
      platform::listDirectory(relative.empty() ? tree : tree + "/" + relative);
  if (!names) {
    return;
  }
  std::vector<std::string> subdirectories;
  for (const std::string& name : *names) {
    const std::string child = relative.empty() ? name : relative + "/" + name;
    // A link to a directory is an ordinary entry, never followed.
    if (platform::isRealDirectory(tree + "/" + child)) {
      if (name.front() != '.') {
        subdirectories.push_back(child);
      }
    } else if (name.ends_with(".h")) {
      headers.push_back(child);
    }
  }
  for (const std::string& subdirectory : subdirectories) {
    listHeadersBelow(tree, subdirectory, headers);
  }
}

}  // namespace

std::vector<std::string> listHeaders(const std::string& tree) {
  std::vector<std::string> headers;
  listHeadersBelow(tree, "", headers);
  return headers;
}

Outcome<Verdict> createJson(const std::string& sourceTree, const std::string& documentPath, TagRunMode mode) {
  struct stat status {};
  if (::stat(sourceTree.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return Verdict::Failed;
  }
  const std::string document = sourceTree + "/" + documentPath;
  removeEntry(document);
  std::vector<std::string> headers = listHeaders(sourceTree);
  std::erase_if(headers, [&](const std::string& header) { return !isRegularFileInTree(sourceTree, header); });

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
    std::optional<TagGroups> batched = runBatches(sourceTree, headers, tagFile);
    if (!batched) {
      logUnusableTagFile(tagFile);
      return Verdict::Failed;
    }
    groups = std::move(*batched);
  }
  const std::optional<std::vector<std::string>> lines = documentLines(sourceTree, headers, groups, tagFile);
  if (!lines) {
    return Verdict::Failed;
  }
  if (platform::Result<void> written = writeJson(*lines, document); !written) {
    // This tree's check fails; a change list goes on with the next package.
    platform::logLine(written.error().message);
    return Verdict::Failed;
  }
  return Verdict::Passed;
}
