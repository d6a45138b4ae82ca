#pragma once

#include <string>
#include <vector>

#include "surfscan/run_outcome.h"

// How the tag generator is run over the collected headers.
enum class TagRunMode {
  Batched,  // once over all regular files, one run per file as the fallback
  PerFile,  // one run per file
};

// Writes the API document at documentPath (relative to sourceTree) from the C
// and C++ headers of the whole tree (listHeaders, regular files inside the
// tree only): the tag generator runs in the tree, its tag file in a private
// directory, and the process's current directory never changes. Failed when
// the tree is no directory, or (after a logger line) when a generator run
// exited 0 but wrote no usable tag file or the document cannot be opened;
// stops the run (status 2) when no tag directory can be made.
[[nodiscard]] Outcome<Verdict> createJson(const std::string& sourceTree, const std::string& documentPath,
                                          TagRunMode mode = TagRunMode::Batched);

// Returns the paths, relative to tree, of the files named "*.h" below it:
// depth-first by name, a directory's files before its subdirectories, hidden
// directories and links to directories not entered, unlistable ones skipped.
std::vector<std::string> listHeaders(const std::string& tree);
