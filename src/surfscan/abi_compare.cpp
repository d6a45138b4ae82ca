#include "surfscan/abi_compare.h"

#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "platform/text.h"
#include "surfscan/abi_symbols.h"
#include "surfscan/workspace.h"

namespace {

// abidiff's exit status is a bit field: 1 error, 2 usage error, 4 ABI change,
// 8 incompatible change.
constexpr int kAbiChange = 4;
constexpr int kIncompatibleChange = 8;

const char* const kNoChanges = "there is no changes.\n\n";

std::string changedHeading(const std::string& oldTree, const AbiObject& oldObject, const std::string& newTree,
                           const AbiObject& newObject) {
  return "[Changed_binary] " + oldTree + oldObject.key + " --- " + newTree + newObject.key + "\n";
}

// abidiff leaves its incompatible bit to removed interfaces and calls a type
// that grows or moves its members, or a function that gains or loses a
// parameter, only a change; users built against the old version break all
// the same (the 64-bit time_t kind of break).
bool breaksCallers(const std::string& abidiffReport) {
  for (const std::string& line : platform::splitLines(abidiffReport, platform::LastPiece::DropIfEmpty)) {
    const std::string text = platform::trimBlanks(line);
    if (text.starts_with("type size changed from") || text.find("' offset changed from ") != std::string::npos ||
        (text.starts_with("parameter ") && (text.ends_with(" was added") || text.ends_with(" was removed")))) {
      return true;
    }
  }
  return false;
}

// The reports of one package, gathered before they are appended.
struct PackageReports {
  std::string added;
  std::string removed;
  std::string changed;
  std::string failed;
  std::string incompatible;
  std::string symbols;
};

void listSymbols(const char* flag, const std::string& library, const std::vector<ElfSymbol>& symbols,
                 std::string& out) {
  for (const ElfSymbol& symbol : symbols) {
    out += std::string(flag) + " " + library + " " + symbol.text() + "\n";
  }
}

void listSymbolChanges(const std::string& library, const SymbolChanges& changes, std::string& out) {
  for (const SymbolKind kind : {SymbolKind::Function, SymbolKind::Variable}) {
    const bool functions = kind == SymbolKind::Function;
    std::vector<ElfSymbol> added;
    std::vector<ElfSymbol> removed;
    for (const ElfSymbol& symbol : changes.added) {
      if (symbol.kind == kind) {
        added.push_back(symbol);
      }
    }
    for (const ElfSymbol& symbol : changes.removed) {
      if (symbol.kind == kind) {
        removed.push_back(symbol);
      }
    }
    listSymbols(functions ? "[Added_function]" : "[Added_variable]", library, added, out);
    listSymbols(functions ? "[Removed_function]" : "[Removed_variable]", library, removed, out);
  }
  listSymbols("[Added_private]", library, changes.addedPrivate, out);
  listSymbols("[Removed_private]", library, changes.removedPrivate, out);
}

// The changes of the symbols control files' lists for one library.
void listSymbolsFileChanges(const AbiSide& oldSide, const std::string& oldSoname, const AbiSide& newSide,
                            const std::string& newSoname, std::string& out) {
  const auto oldList = oldSide.symbolsFile.find(oldSoname);
  const auto newList = newSide.symbolsFile.find(newSoname);
  if (oldList == oldSide.symbolsFile.end() && newList == newSide.symbolsFile.end()) {
    return;
  }
  static const std::set<std::string> kNone;
  const std::set<std::string>& before = oldList != oldSide.symbolsFile.end() ? oldList->second : kNone;
  const std::set<std::string>& after = newList != newSide.symbolsFile.end() ? newList->second : kNone;
  const auto isPrivate = [](const std::string& symbol) {
    const std::size_t at = symbol.rfind('@');
    return at != std::string::npos && symbol.find("PRIVATE", at) != std::string::npos;
  };
  for (const std::string& symbol : after) {
    if (before.count(symbol) == 0 && !isPrivate(symbol)) {
      out += "[Symbols_file_added] " + newSoname + " " + symbol + "\n";
    }
  }
  for (const std::string& symbol : before) {
    if (after.count(symbol) == 0) {
      out += std::string(isPrivate(symbol) ? "[Symbols_file_private_removed] " : "[Symbols_file_removed] ") +
             oldSoname + " " + symbol + "\n";
    }
  }
}

// The Changed.txt text of a static archive pair: the symbols its members define.
std::string archiveText(const SymbolChanges& changes) {
  const std::size_t removed = changes.removed.size() + changes.removedPrivate.size();
  const std::size_t added = changes.added.size() + changes.addedPrivate.size();
  if (removed == 0 && added == 0) {
    return kNoChanges;
  }
  std::string text =
      "Static archive symbols: " + std::to_string(removed) + " removed, " + std::to_string(added) + " added\n";
  for (const auto* list : {&changes.removed, &changes.removedPrivate}) {
    for (const ElfSymbol& symbol : *list) {
      text += "  [D] " + symbol.text() + "\n";
    }
  }
  for (const auto* list : {&changes.added, &changes.addedPrivate}) {
    for (const ElfSymbol& symbol : *list) {
      text += "  [A] " + symbol.text() + "\n";
    }
  }
  return text + "\n";
}

void comparePair(const LibraryPair& pair, const AbiSide& oldSide, const AbiSide& newSide, AbiComparison& outcome,
                 PackageReports& reports) {
  const AbiLibrary& oldLibrary = *pair.oldLibrary;
  const AbiLibrary& newLibrary = *pair.newLibrary;
  const AbiObject oldObject{oldLibrary.key, oldLibrary.path};
  const AbiObject newObject{newLibrary.key, newLibrary.path};
  const std::string library = newLibrary.name();
  std::string& symbols = reports.symbols;
  symbols += "[Library] " + library + ": " + oldLibrary.key + " --- " + newLibrary.key + "\n";
  if (pair.sonameChanged()) {
    symbols += "[Soname_changed] " + oldLibrary.facts.soname + " --> " + newLibrary.facts.soname + "\n";
  }
  const SymbolChanges changes = compareSymbols(oldLibrary.facts.symbols, newLibrary.facts.symbols);
  listSymbolChanges(library, changes, symbols);

  if (oldLibrary.facts.archive || newLibrary.facts.archive) {
    // abidiff reads no static archive (it aborts on some): its symbols say it all.
    reports.changed += changedHeading(oldSide.tree, oldObject, newSide.tree, newObject) + archiveText(changes);
    symbols += "[Symbols_only] " + library + "\n";
    return;
  }

  const bool withDebugInfo = (oldSide.debug.fromPackage && newSide.debug.fromPackage) ||
                             (oldLibrary.facts.hasDebugInfo && newLibrary.facts.hasDebugInfo);
  // Without debug information abidiff compares only what the symbol tables
  // say (symbols, SONAME, architecture): where those agree it would print
  // nothing, and a start costs more than the comparison (libc6 has 250 such
  // modules).
  const bool nothingToAdd = !withDebugInfo && oldLibrary.facts.soname == newLibrary.facts.soname &&
                            oldLibrary.facts.machine == newLibrary.facts.machine && changes.added.empty() &&
                            changes.removed.empty() && changes.addedPrivate.empty() && changes.removedPrivate.empty() &&
                            !oldLibrary.facts.symbols.empty();
  const BinaryComparison comparison =
      nothingToAdd ? BinaryComparison{changedHeading(oldSide.tree, oldObject, newSide.tree, newObject) + kNoChanges,
                                      AbiDiffResult::NoChange, ""}
                   : compareBinary(oldSide.tree, oldObject, oldSide.debug, newSide.tree, newObject, newSide.debug);
  reports.changed += comparison.text;
  if (!withDebugInfo) {
    symbols += "[Symbols_only] " + library + "\n";
  }
  if (comparison.result == AbiDiffResult::Failed) {
    outcome.verdict = Verdict::Failed;
    outcome.failures.push_back({newLibrary.key, comparison.failure});
    reports.failed += newLibrary.key + "\n";
  }

  std::string why;
  const bool isLibrary = !oldLibrary.facts.soname.empty() && !newLibrary.facts.soname.empty();
  if (isLibrary && !pair.sonameChanged() && !changes.removed.empty()) {
    why = std::to_string(changes.removed.size()) + " public symbols removed without a SONAME change";
  } else if (withDebugInfo && comparison.result == AbiDiffResult::IncompatibleChange) {
    why = "abidiff reports an incompatible change";
  } else if (withDebugInfo && comparison.result == AbiDiffResult::Change && breaksCallers(comparison.text)) {
    why = "abidiff reports a changed type layout or parameter list";
  }
  if (!why.empty()) {
    outcome.incompatible.push_back(library);
    reports.incompatible += newLibrary.key + "\n";
    symbols += "[Incompatible] " + library + ": " + why + "\n";
  }
  if (isLibrary) {
    listSymbolsFileChanges(oldSide, oldLibrary.facts.soname, newSide, newLibrary.facts.soname, symbols);
  }
}

void appendIfAny(const std::string& path, const std::string& text) {
  if (!text.empty()) {
    writeString(path, text);
  }
}

}  // namespace

AbiDiffResult classifyAbidiffStatus(const platform::ProcessResult& result) {
  // An error bit, or a bit the tool does not define, is no verdict on the ABI.
  if (!result.started || result.termSignal != 0 || (result.exitStatus & ~(kAbiChange | kIncompatibleChange)) != 0) {
    return AbiDiffResult::Failed;
  }
  if ((result.exitStatus & kIncompatibleChange) != 0) {
    return AbiDiffResult::IncompatibleChange;
  }
  return (result.exitStatus & kAbiChange) != 0 ? AbiDiffResult::Change : AbiDiffResult::NoChange;
}

BinaryComparison compareBinary(const std::string& oldTree, const AbiObject& oldObject, const DebugInputs& oldDebug,
                               const std::string& newTree, const AbiObject& newObject, const DebugInputs& newDebug) {
  platform::ProcessRequest request;
  request.argv = {"/usr/bin/abidiff", "--d1", oldDebug.debugDirectory, "--d2", newDebug.debugDirectory};
  for (const std::string& headers : oldDebug.headerDirectories) {
    request.argv.insert(request.argv.end(), {"--hd1", headers});
  }
  for (const std::string& headers : newDebug.headerDirectories) {
    request.argv.insert(request.argv.end(), {"--hd2", headers});
  }
  request.argv.insert(request.argv.end(), {oldObject.path, newObject.path});
  request.output = platform::OutputMode::Combined;
  const platform::ProcessResult result = platform::runProcess(request);
  BinaryComparison comparison{changedHeading(oldTree, oldObject, newTree, newObject) +
                                  (result.output.empty() ? std::string(kNoChanges) : result.output),
                              classifyAbidiffStatus(result), ""};
  if (comparison.result == AbiDiffResult::Failed) {
    comparison.failure = result.failureText();
  }
  return comparison;
}

AbiComparison compareAbi(const std::string& reportAbi, const std::string& name, const std::string& label,
                         const AbiSide& oldSide, const AbiSide& newSide) {
  const LibrarySet oldLibraries = groupLibraries(oldSide.tree, findNmBinary(oldSide.tree));
  const LibrarySet newLibraries = groupLibraries(newSide.tree, findNmBinary(newSide.tree));

  AbiComparison outcome;
  PackageReports reports;
  reports.symbols = label + "\n";
  for (const LibraryPair& pair : pairLibraries(oldLibraries, newLibraries)) {
    if (pair.newLibrary == nullptr) {
      reports.removed += pair.oldLibrary->key + "\n";
      reports.symbols += "[Removed_library] " + pair.oldLibrary->name() + " " + pair.oldLibrary->key + "\n";
    } else if (pair.oldLibrary == nullptr) {
      reports.added += pair.newLibrary->key + "\n";
      reports.symbols += "[Added_library] " + pair.newLibrary->name() + " " + pair.newLibrary->key + "\n";
    } else {
      comparePair(pair, oldSide, newSide, outcome, reports);
    }
  }

  const std::string reportDirectory = reportAbi + "/" + name;
  // The appends below still run: each one that cannot open its file says so.
  if (!platform::makeDirectories(reportDirectory)) {
    outcome.verdict = Verdict::Failed;
  }
  appendIfAny(reportDirectory + "/Added.txt", reports.added);
  appendIfAny(reportDirectory + "/Removed.txt", reports.removed);
  appendIfAny(reportDirectory + "/Changed.txt", reports.changed);
  appendIfAny(reportDirectory + "/Failed.txt", reports.failed);
  appendIfAny(reportDirectory + "/Incompatible.txt", reports.incompatible);
  writeString(reportDirectory + "/Symbols.txt", reports.symbols);
  return outcome;
}
