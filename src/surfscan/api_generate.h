#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "surfscan/ctags_tag.h"
#include "surfscan/run_outcome.h"

// One file to scan.
struct ScanFile {
  std::string CurrentDir;  // the scan root it was found under
  std::string FilePath;    // scan root, "/", path below it
  PolicyType Type = PolicyCHeader;
};

// How the tag generator is run over the collected files.
enum class TagRunMode {
  Batched,  // once over all regular files, one run per file as the fallback
  PerFile,  // one run per file
};

// Enters sourceTree, writes the API document at documentPath (relative to the
// tree) from the C/C++ headers of the whole tree, and returns to the starting
// directory. Failed when the tree cannot be entered or the generation fails;
// stops the run as doApiGenerate does.
[[nodiscard]] Outcome<Verdict> createJson(const std::string& sourceTree, const std::string& documentPath,
                                          TagRunMode mode = TagRunMode::Batched);

// Collects the files of language under scanRoot/subdirectories (relative to
// the tree that is the current directory; only regular files inside it), runs
// the tag generator over them with its tag file in a private directory, and
// writes one document line per file that yields tags. Failed (after a logger
// line) for an empty scan root or document path, a generator run that exited 0
// but wrote no usable tag file, and a document that cannot be opened; stops the
// run (status 2) when no tag directory can be made.
[[nodiscard]] Outcome<Verdict> doApiGenerate(const std::string& scanRoot,
                                             const std::vector<std::string>& subdirectories,
                                             const std::string& language, const std::vector<std::string>& definitions,
                                             const std::string& documentPath, TagRunMode mode = TagRunMode::Batched);

// Collects the files of kind below each subdirectory of scanRoot, in walk order.
std::vector<ScanFile> getLanguagesHeaderFiles(const std::string& scanRoot,
                                              const std::vector<std::string>& subdirectories, PolicyType kind);

// Walks path depth-first by name (files of a directory before its
// subdirectories, hidden directories and links to directories not entered) and
// returns the files whose names end in the kind's suffix. A readable file path
// gives itself when it has the suffix. Fails when path cannot be listed.
[[nodiscard]] platform::Result<std::vector<std::string>> getAllFiles(const std::string& path, PolicyType kind);

// Joins two slash-separated paths and cleans the result ("." and "." give ".").
std::string joinPath(const std::string& first, const std::string& second);
