/*
 * Compares the libraries of two unpacked package versions and writes the package's ABI reports.
 * compareAbi reads both trees at once, pairs their libraries, then lets planPair work out each
 * two-sided pair's symbol changes and whether abidiff must run. runAbidiffs fills in the
 * comparisons it wants across several threads. Finally, comparePair walks the pairs in order,
 * building the text buffers of PackageReports and the AbiComparison verdict. The plans vector is
 * indexed like the pairs vector throughout, and each plan is finished before any pair is judged.
 */
#include "surfscan/abi_compare.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "platform/text.h"
#include "surfscan/abi_symbols.h"
#include "surfscan/workspace.h"

namespace {

// abidiff's exit status is a bit field: 1 error, 2 usage error, 4 ABI change,
// 8 incompatible change.
constexpr int kAbiChange = 4;
// Both bits can be set at once: a status of 12 is classified as IncompatibleChange, because the 8
// bit is tested first.
constexpr int kIncompatibleChange = 8;

// Used for empty abidiff output, for pairs that skip abidiff, and for unchanged archives, so every
// Changed.txt entry ends the same way.
const char* const kNoChanges = "there is no changes.\n\n";

// Tree and key are joined exactly as given, with no separator added.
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
    // Matches trimmed lines such as "type size changed from 8 to 16 (in bits)", a member line
    // containing "' offset changed from ", or "parameter 2 of type 'long' was added"; the first
    // match decides.
    if (text.starts_with("type size changed from") || text.find("' offset changed from ") != std::string::npos ||
        (text.starts_with("parameter ") && (text.ends_with(" was added") || text.ends_with(" was removed")))) {
      return true;
    }
  }
  return false;
}

// The reports of one package, gathered before they are appended.
struct PackageReports {
  // Each buffer grows in pair order, so the lines of every report file follow the pairing order.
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
    // One line per symbol: the flag, the library name, then the symbol's own text.
    out += std::string(flag) + " " + library + " " + symbol.text() + "\n";
  }
}

// Public symbols are split by kind, giving added functions, removed functions, added variables,
// then removed variables. Private additions and removals follow unsplit.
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
  // A library that neither control file lists adds nothing; if only one side lists it, the other
  // side counts as empty.
  if (oldList == oldSide.symbolsFile.end() && newList == newSide.symbolsFile.end()) {
    return;
  }
  // A static empty set, so the references below always bind to an object that outlives the
  // function.
  static const std::set<std::string> kNone;
  const std::set<std::string>& before = oldList != oldSide.symbolsFile.end() ? oldList->second : kNone;
  const std::set<std::string>& after = newList != newSide.symbolsFile.end() ? newList->second : kNone;
  // A symbol is private when the text after its last '@' contains "PRIVATE": "foo@Base" is public,
  // "bar@GLIBC_PRIVATE" is private, and a symbol with no '@' is public.
  const auto isPrivate = [](const std::string& symbol) {
    const std::size_t at = symbol.rfind('@');
    return at != std::string::npos && symbol.find("PRIVATE", at) != std::string::npos;
  };
  // New private entries are not reported; removed ones are, under their own tag.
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
  // Public and private symbols are counted together: 2 removed and 1 added gives "Static archive
  // symbols: 2 removed, 1 added", then two "[D]" lines and one "[A]" line.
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
  // The final blank line matches the "\n\n" that ends kNoChanges.
  return text + "\n";
}

AbiObject objectOf(const AbiLibrary& library) { return {library.key, library.path}; }

// What one pair of libraries needs before it is judged: its symbol changes
// and, where the tables alone cannot tell, abidiff's comparison.
struct PairPlan {
  SymbolChanges changes;
  bool archive = false;  // a static archive, which abidiff never sees
  // True when both sides have debug information from the same source: both -dbgsym packages, or
  // both objects carrying their own. A mix leaves it false.
  bool withDebugInfo = false;
  bool runAbidiff = false;
  // Set either here by planPair or later by runAbidiffs. Archive and one-sided plans keep the
  // default: empty text and NoChange.
  BinaryComparison comparison;
};

PairPlan planPair(const LibraryPair& pair, const AbiSide& oldSide, const AbiSide& newSide) {
  const AbiLibrary& oldLibrary = *pair.oldLibrary;
  const AbiLibrary& newLibrary = *pair.newLibrary;
  PairPlan plan;
  // The symbol tables are compared for every two-sided pair, archives included, since comparePair
  // lists these changes either way.
  plan.changes = compareSymbols(oldLibrary.facts.symbols, newLibrary.facts.symbols);
  // abidiff reads no static archive (it aborts on some): its symbols say it all.
  plan.archive = oldLibrary.facts.archive || newLibrary.facts.archive;
  if (plan.archive) {
    return plan;
  }
  plan.withDebugInfo = (oldSide.debug.fromPackage && newSide.debug.fromPackage) ||
                       (oldLibrary.facts.hasDebugInfo && newLibrary.facts.hasDebugInfo);
  // Without debug information abidiff compares only what the symbol tables
  // say (symbols, SONAME, architecture): where those agree it would print
  // nothing, and a start costs more than the comparison (libc6 has 250 such
  // modules).
  const SymbolChanges& changes = plan.changes;
  // abidiff is skipped only when nothing but the tables would be compared and they agree on
  // SONAME, machine and all four symbol lists. An old object whose table is empty still goes to
  // abidiff.
  const bool nothingToAdd = !plan.withDebugInfo && oldLibrary.facts.soname == newLibrary.facts.soname &&
                            oldLibrary.facts.machine == newLibrary.facts.machine && changes.added.empty() &&
                            changes.removed.empty() && changes.addedPrivate.empty() && changes.removedPrivate.empty() &&
                            !oldLibrary.facts.symbols.empty();
  plan.runAbidiff = !nothingToAdd;
  if (nothingToAdd) {
    // Built as compareBinary builds an entry for empty output, so Changed.txt reads the same
    // whether or not abidiff ran.
    plan.comparison = {
        changedHeading(oldSide.tree, objectOf(oldLibrary), newSide.tree, objectOf(newLibrary)) + kNoChanges,
        AbiDiffResult::NoChange, ""};
  }
  return plan;
}

// Runs the abidiff comparisons the plans ask for, as many at once as the
// machine has processors: each is one process reading two files.
void runAbidiffs(const std::vector<LibraryPair>& pairs, const AbiSide& oldSide, const AbiSide& newSide,
                 std::vector<PairPlan>& plans) {
  // Indices into plans, and equally into pairs, of the comparisons still to run.
  std::vector<std::size_t> wanted;
  for (std::size_t index = 0; index < plans.size(); ++index) {
    if (plans[index].runAbidiff) {
      wanted.push_back(index);
    }
  }
  // Each fetch-and-increment hands out one index, so every wanted plan is written by exactly one
  // thread and no two threads share a slot.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t at = next++; at < wanted.size(); at = next++) {
      const LibraryPair& pair = pairs[wanted[at]];
      plans[wanted[at]].comparison = compareBinary(oldSide.tree, objectOf(*pair.oldLibrary), oldSide.debug,
                                                   newSide.tree, objectOf(*pair.newLibrary), newSide.debug);
    }
  };
  // hardware_concurrency may report 0, hence the floor of 1. With 8 processors and 3 wanted
  // comparisons there are 3 workers: 2 started threads plus the calling thread. With none wanted
  // there are no workers, and work() returns at once.
  const std::size_t workers = std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()), wanted.size());
  // jthreads join when this vector is destroyed at the end of the function, so every plan is
  // filled in before the caller reads it.
  std::vector<std::jthread> threads;
  for (std::size_t started = 1; started < workers; ++started) {
    threads.emplace_back(work);
  }
  // The calling thread takes work too, which is why the loop above starts one thread fewer.
  work();
}

void comparePair(const LibraryPair& pair, const PairPlan& plan, const AbiSide& oldSide, const AbiSide& newSide,
                 AbiComparison& outcome, PackageReports& reports) {
  const AbiLibrary& oldLibrary = *pair.oldLibrary;
  const AbiLibrary& newLibrary = *pair.newLibrary;
  const std::string library = newLibrary.name();
  std::string& symbols = reports.symbols;
  symbols += "[Library] " + library + ": " + oldLibrary.key + " --- " + newLibrary.key + "\n";
  if (pair.sonameChanged()) {
    symbols += "[Soname_changed] " + oldLibrary.facts.soname + " --> " + newLibrary.facts.soname + "\n";
  }
  const SymbolChanges& changes = plan.changes;
  listSymbolChanges(library, changes, symbols);

  // An archive pair gets no failure or incompatibility judgement; its symbol list is the whole
  // entry.
  if (plan.archive) {
    reports.changed +=
        changedHeading(oldSide.tree, objectOf(oldLibrary), newSide.tree, objectOf(newLibrary)) + archiveText(changes);
    symbols += "[Symbols_only] " + library + "\n";
    return;
  }

  const bool withDebugInfo = plan.withDebugInfo;
  const BinaryComparison& comparison = plan.comparison;
  // The entry goes to Changed.txt even for a failed comparison, where it carries whatever abidiff
  // printed.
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
  // Only objects with a SONAME on both sides count as libraries for the removal rule and the
  // symbols-file diff.
  const bool isLibrary = !oldLibrary.facts.soname.empty() && !newLibrary.facts.soname.empty();
  // The reasons are tried in order and the first that applies is the only one recorded. Only
  // public removals count here; private removals never make a library incompatible.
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

// The shared libraries of the pairs, for a check that joins them with the headers.
std::vector<ComparedLibrary> comparedLibraries(const std::vector<LibraryPair>& pairs,
                                               const std::vector<PairPlan>& plans) {
  std::vector<ComparedLibrary> libraries;
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    const AbiLibrary* before = pairs[index].oldLibrary;
    const AbiLibrary* after = pairs[index].newLibrary;
    // A one-sided pair is kept when its present side has a SONAME; a two-sided pair needs one on
    // both sides.
    const bool shared =
        (before == nullptr || !before->facts.soname.empty()) && (after == nullptr || !after->facts.soname.empty());
    if (!shared) {
      continue;
    }
    ComparedLibrary library;
    if (before != nullptr) {
      library.oldSoname = before->facts.soname;
      library.oldSymbols = before->facts.symbols;
    }
    if (after != nullptr) {
      library.newSoname = after->facts.soname;
      library.newSymbols = after->facts.symbols;
    }
    const PairPlan& plan = plans[index];
    // For a pair that skipped abidiff, the report is the synthesised no-changes entry; for a
    // failed comparison, the report stays empty and withDebugInfo stays false.
    if (before != nullptr && after != nullptr && plan.comparison.result != AbiDiffResult::Failed) {
      library.withDebugInfo = plan.withDebugInfo;
      library.abidiffReport = plan.comparison.text;
    }
    libraries.push_back(std::move(library));
  }
  return libraries;
}

// Returns where the last parenthesised list of a declaration begins, npos when it has none.
std::size_t parameterListStart(const std::string& declaration) {
  // Walks back from the last ')', counting depth, and returns the '(' that balances it. For
  // "function int f(int, char*)" that is the '(' after f. It returns npos when there is no ')' or
  // the parentheses never balance.
  std::size_t at = declaration.rfind(')');
  int depth = 0;
  while (at != std::string::npos) {
    depth += declaration[at] == ')' ? 1 : (declaration[at] == '(' ? -1 : 0);
    if (depth == 0) {
      return at;
    }
    // Stops at index 0 rather than letting the unsigned index wrap around.
    at = at == 0 ? std::string::npos : at - 1;
  }
  return std::string::npos;
}

void appendIfAny(const std::string& path, const std::string& text) {
  // An empty buffer means no file is touched. Symbols.txt bypasses this because it always holds at
  // least the label.
  if (!text.empty()) {
    writeString(path, text);
  }
}

}  // namespace

std::set<std::string> abidiffChangedNames(const std::string& report) {
  std::set<std::string> names;
  // Only ASCII letters, digits and '_' count as name characters, so a qualified name such as
  // "ns::f" yields "f".
  const auto isNameChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (const std::string& line : platform::splitLines(report, platform::LastPiece::DropIfEmpty)) {
    const std::string text = platform::trimBlanks(line);
    if (!text.starts_with("[C] '")) {
      continue;
    }
    // The search starts after the opening quote at index 4. Lines with no closing quote are
    // skipped.
    const std::size_t close = text.find('\'', 5);
    if (close == std::string::npos) {
      continue;
    }
    std::string declaration = text.substr(5, close - 5);
    // A function's name ends before its parameter list, the last one (a
    // returned function pointer has one of its own before the name); a
    // variable's ends the declaration, before any array bounds.
    std::size_t end = declaration.size();
    if (declaration.starts_with("function ")) {
      // For "function int f(int)", end becomes the index of '(', and the backward scan below
      // collects "f".
      end = parameterListStart(declaration);
    } else if (const std::size_t bracket = declaration.find('['); bracket != std::string::npos) {
      end = bracket;
    }
    // A "function" declaration with no parameter list gives no name.
    if (end == std::string::npos) {
      continue;
    }
    // Spaces before the list or bound are skipped, so "int v [4]" still yields "v".
    while (end > 0 && declaration[end - 1] == ' ') {
      --end;
    }
    std::size_t begin = end;
    while (begin > 0 && isNameChar(declaration[begin - 1])) {
      --begin;
    }
    // When the character before end is not a name character, such as ')' or '*', nothing is
    // recorded.
    if (begin < end) {
      names.insert(declaration.substr(begin, end - begin));
    }
  }
  return names;
}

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
  // The debug directories are always passed, even when they are empty ones, and each header
  // directory gets its own --hd1 or --hd2 flag.
  request.argv = {"/usr/bin/abidiff", "--d1", oldDebug.debugDirectory, "--d2", newDebug.debugDirectory};
  for (const std::string& headers : oldDebug.headerDirectories) {
    request.argv.insert(request.argv.end(), {"--hd1", headers});
  }
  for (const std::string& headers : newDebug.headerDirectories) {
    request.argv.insert(request.argv.end(), {"--hd2", headers});
  }
  request.argv.insert(request.argv.end(), {oldObject.path, newObject.path});
  // Standard output and standard error come back as one text, so anything abidiff prints to either
  // ends up in the Changed.txt entry.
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
  // The two trees are read side by side: each read is mostly waiting for the disk.
  std::future<LibrarySet> oldRead =
      std::async(std::launch::async, [&oldSide] { return groupLibraries(oldSide.tree, findObjects(oldSide.tree)); });
  const LibrarySet newLibraries = groupLibraries(newSide.tree, findObjects(newSide.tree));
  const LibrarySet oldLibraries = oldRead.get();

  const std::vector<LibraryPair> pairs = pairLibraries(oldLibraries, newLibraries);
  std::vector<PairPlan> plans(pairs.size());
  // Only two-sided pairs are planned; the rest keep a default plan, whose runAbidiff is false, so
  // runAbidiffs skips them.
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    if (pairs[index].oldLibrary != nullptr && pairs[index].newLibrary != nullptr) {
      plans[index] = planPair(pairs[index], oldSide, newSide);
    }
  }
  runAbidiffs(pairs, oldSide, newSide, plans);

  AbiComparison outcome;
  PackageReports reports;
  // The label opens the Symbols.txt text, followed by one block per pair in pairing order.
  reports.symbols = label + "\n";
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    const LibraryPair& pair = pairs[index];
    if (pair.newLibrary == nullptr) {
      reports.removed += pair.oldLibrary->key + "\n";
      reports.symbols += "[Removed_library] " + pair.oldLibrary->name() + " " + pair.oldLibrary->key + "\n";
    } else if (pair.oldLibrary == nullptr) {
      reports.added += pair.newLibrary->key + "\n";
      reports.symbols += "[Added_library] " + pair.newLibrary->name() + " " + pair.newLibrary->key + "\n";
    } else {
      comparePair(pair, plans[index], oldSide, newSide, outcome, reports);
    }
  }

  // Built from the same plans, so failed comparisons contribute their symbols but no abidiff
  // report.
  outcome.libraries = comparedLibraries(pairs, plans);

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
  // Always written, even when no library was found, since the label is already in the buffer.
  writeString(reportDirectory + "/Symbols.txt", reports.symbols);
  return outcome;
}
