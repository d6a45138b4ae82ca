#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "surfscan/abi_libraries.h"
#include "surfscan/abi_objects.h"
#include "surfscan/abi_symbols_file.h"
#include "surfscan/run_outcome.h"

// What abidiff's exit status says about one pair of objects.
enum class AbiDiffResult {
  NoChange,
  Change,              // bit 4: the ABI changed
  IncompatibleChange,  // bit 8: the change breaks users of the old version
  Failed,              // bit 1 or 2 (error, usage error), death by a signal, or no start
};

// Where abidiff finds debug information and public headers for one version.
struct DebugInputs {
  // --d1/--d2: the unpacked -dbgsym package's usr/lib/debug, or an empty
  // private directory, so the build host's /usr/lib/debug is never read.
  std::string debugDirectory;
  std::vector<std::string> headerDirectories;  // --hd1/--hd2, each given once
  bool fromPackage = false;                    // debugDirectory holds a -dbgsym package's files
};

// Reads abidiff's exit status, a bit field: 1 error and 2 usage error (or any
// bit the tool does not define, death by a signal, no start) are Failed, else
// 8 is an incompatible change and 4 a change.
AbiDiffResult classifyAbidiffStatus(const platform::ProcessResult& result);

// The Changed.txt entry of one pair of objects and how the comparison ended.
struct BinaryComparison {
  std::string text;
  AbiDiffResult result = AbiDiffResult::NoChange;
  std::string failure;  // why it failed ("signal 6", "exit status 1", a start error)
};

// Runs /usr/bin/abidiff with the debug inputs on the resolved files of two
// objects (old first); the entry is "[Changed_binary] <oldTree+key> ---
// <newTree+key>\n" followed by the tool's combined output, or by "there is no
// changes.\n\n" when it printed nothing.
BinaryComparison compareBinary(const std::string& oldTree, const AbiObject& oldObject, const DebugInputs& oldDebug,
                               const std::string& newTree, const AbiObject& newObject, const DebugInputs& newDebug);

// One version of a package as the comparison sees it.
struct AbiSide {
  std::string tree;         // the unpacked tree
  DebugInputs debug;        // for abidiff
  SymbolsFile symbolsFile;  // the package's symbols control file, empty when it has none
};

// A pair of objects whose comparison failed: its key in the new version and why.
struct FailedComparison {
  std::string key;
  std::string reason;
};

// One shared library (an object with a SONAME) in the old version, the new
// one or both, as the comparison paired them.
struct ComparedLibrary {
  std::string oldSoname;  // empty when the library is new
  std::string newSoname;  // empty when it is gone
  std::vector<ElfSymbol> oldSymbols;
  std::vector<ElfSymbol> newSymbols;
  bool withDebugInfo = false;  // abidiff compared the pair with debug information
  std::string abidiffReport;   // its output, empty when it did not run or failed
};

// How the comparisons of one package went.
struct AbiComparison {
  Verdict verdict = Verdict::Passed;
  std::vector<FailedComparison> failures;
  std::vector<std::string> incompatible;  // the libraries judged incompatible, by name
  std::vector<ComparedLibrary> libraries;
};

// Returns the names of the functions and variables whose type an abidiff
// report lists as changed ("[C] 'function int f(int)' ..." gives f, "[C] 'int
// v' was changed ..." gives v).
std::set<std::string> abidiffChangedNames(const std::string& report);

// Compares the libraries of two versions (see groupLibraries and
// pairLibraries) and appends to reportAbi/<name> (made even when there is
// nothing to write): Added.txt and Removed.txt list the real files of the
// libraries found in one version only; Changed.txt gets each compared pair's
// entry (abidiff's, or for a static archive, which abidiff never sees, the
// symbols its members define; without debug information, where symbols,
// SONAME and architecture agree, the no-changes text abidiff would print,
// without starting it; abidiff runs on as many pairs at once as there are
// processors, the entries staying in pair order); Failed.txt and Incompatible.txt list the new
// keys of failed comparisons and of incompatible libraries; Symbols.txt gets
// the check label, then per library its name and files, SONAME change, symbol
// changes of the dynamic tables ([Added_function], [Removed_variable],
// [Removed_private]…), whether the verdict rests on symbols only, why it is
// incompatible, and the changes of the package's symbols control file. A
// library with a SONAME is incompatible when public symbols were removed
// without a SONAME change, or when abidiff, with debug information, reports an
// incompatible change, a type whose size or member offsets changed, or a
// function that gained or lost a parameter. Failed when a comparison failed or the directory
// cannot be made.
AbiComparison compareAbi(const std::string& reportAbi, const std::string& name, const std::string& label,
                         const AbiSide& oldSide, const AbiSide& newSide);
