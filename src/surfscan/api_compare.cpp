/*
 * Compares two API documents header by header and fills a map from header path to flagged entries.
 * Files, then the functions inside paired files, then the records are split by a key into deleted,
 * added and paired. Functions not paired by their full text are paired again by name across all
 * files, so a function that moved to another header counts as one function. Each flag gives the
 * kind of change, function or aggregate, and whether that side exports the header. Comparison
 * keeps two flags that make the indicator: 1 for function changes and 2 for aggregate changes.
 */
#include "surfscan/api_compare.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/go_quote.h"
#include "platform/logger.h"
#include "platform/text.h"
#include "surfscan/api_prototype.h"
#include "surfscan/go_strings.h"

namespace {

// Dep: the function became deprecated; Pub: it left a static-linking-only
// visibility for the public one.
enum class Change { Add, Del, Chg, Dep, Pub };

// The enum's order must match kVerbs. Add with function and exported gives "[Add_export_fun]"; Chg
// of an aggregate that is not exported gives "[Chg_struct]".
std::string flagOf(Change change, bool function, bool exported) {
  static const char* const kVerbs[] = {"Add", "Del", "Chg", "Dep", "Pub"};
  return std::string("[") + kVerbs[static_cast<int>(change)] + (exported ? "_export" : "") +
         (function ? "_fun]" : "_struct]");
}

// Writes the fields as "[\"a\" \"b\"]", each double-quoted with backslash escapes.
std::string quotedListText(const std::vector<std::string>& fields) {
  std::vector<std::string> quoted;
  quoted.reserve(fields.size());
  for (const std::string& field : fields) {
    quoted.push_back(platform::goQuote(field));
  }
  return platform::listText(quoted);
}

// An entry with empty data is dropped, but its path is still recorded.
void addEntry(ApiChangeMap& changes, const std::string& path, std::string flag, std::string data) {
  // operator[] creates the path's list even for empty data, so formatApiChanges still prints that
  // path's header line.
  std::vector<apiData>& entries = changes[path];
  if (!data.empty()) {
    entries.push_back(apiData{std::move(flag), std::move(data)});
  }
}

// The items of the old and new side split by a key: deleted (old only, in old
// order), added (new only, in new order) and paired (first old item of the
// key, new item, in new order). Empty keys match nothing, and an index keeps a
// header of tens of thousands of functions linear.
template <typename Item>
struct KeySplit {
  std::vector<const Item*> deleted;
  std::vector<const Item*> added;
  std::vector<std::pair<const Item*, const Item*>> paired;
};

template <typename Item, typename Key>
KeySplit<Item> splitByKey(const std::vector<Item>& oldItems, const std::vector<Item>& newItems, Key key) {
  // try_emplace keeps the first item of a repeated key, which is why a pair takes the first old
  // item. The string_views point into the item vectors, which outlive the split.
  const auto index = [&key](const std::vector<Item>& items) {
    std::unordered_map<std::string_view, const Item*> byKey;
    byKey.reserve(items.size());
    for (const Item& item : items) {
      if (!key(item).empty()) {
        byKey.try_emplace(key(item), &item);
      }
    }
    return byKey;
  };
  const auto oldIndex = index(oldItems);
  const auto newIndex = index(newItems);
  KeySplit<Item> split;
  for (const Item& item : oldItems) {
    // Example: old keys [f, g] and new keys [g, h] give deleted f, added h and the pair (g, g). An
    // empty key is never found, so its item lands in deleted or added.
    if (!newIndex.contains(key(item))) {
      split.deleted.push_back(&item);
    }
  }
  for (const Item& item : newItems) {
    if (const auto old = oldIndex.find(key(item)); old != oldIndex.end()) {
      split.paired.emplace_back(old->second, &item);
    } else {
      split.added.push_back(&item);
    }
  }
  return split;
}

// One function where it was found: its file and whether that version exports it.
struct FunctionSite {
  const Function* function;
  const std::string* path;
  bool exported;
};

// What one comparison knows: the map it fills, each side's export headers and
// the annotation macros of both documents.
class Comparison {
public:
  // The change map and the export headers are held by reference, so both must outlive the
  // comparison.
  Comparison(ApiChangeMap& changes, const ExportHeaders& exports, std::set<std::string> macros)
      : m_changes(changes), m_exports(exports), m_macros(std::move(macros)) {}

  void compare(const std::vector<HeaderApi>& oldFiles, const std::vector<HeaderApi>& newFiles);
  // Example: a changed function with no changed record gives 1, changes of both kinds give 3, and
  // nothing gives 0.
  std::int8_t indicator() const {
    return static_cast<std::int8_t>((m_functionsChanged ? 1 : 0) | (m_aggregatesChanged ? 2 : 0));
  }

private:
  void functionEntry(const std::string& path, Change change, bool exported, std::string data) {
    addEntry(m_changes, path, flagOf(change, true, exported), std::move(data));
    m_functionsChanged = true;
  }
  void aggregateEntry(const std::string& path, Change change, bool exported, std::string data) {
    addEntry(m_changes, path, flagOf(change, false, exported), std::move(data));
    m_aggregatesChanged = true;
  }
  FunctionSite oldSite(const Function& function, const std::string& path) const {
    // Each site's exported flag comes from the export headers of its own side.
    return {&function, &path, isExportApiHeadersPath(m_exports.oldHeaders, path)};
  }
  FunctionSite newSite(const Function& function, const std::string& path) const {
    return {&function, &path, isExportApiHeadersPath(m_exports.newHeaders, path)};
  }
  void pairByName(std::vector<FunctionSite>& deleted, std::vector<FunctionSite>& added,
                  std::vector<std::pair<FunctionSite, FunctionSite>>& pairs) const;
  void judgePair(const FunctionSite& oldSide, const FunctionSite& newSide);
  void compareAggregates(const HeaderApi& oldFile, const HeaderApi& newFile);
  void unmatchedAggregates(const HeaderApi& file, Change change, bool exported);

  ApiChangeMap& m_changes;
  const ExportHeaders& m_exports;
  std::set<std::string> m_macros;
  bool m_functionsChanged = false;
  bool m_aggregatesChanged = false;
};

void Comparison::compare(const std::vector<HeaderApi>& oldFiles, const std::vector<HeaderApi>& newFiles) {
  // Files pair by their path in the document.
  const KeySplit<HeaderApi> files =
      splitByKey(oldFiles, newFiles, [](const HeaderApi& file) -> const std::string& { return file.FilePath; });
  // Functions not found under their whole text in the same file, in file order.
  std::vector<FunctionSite> deleted;
  std::vector<FunctionSite> added;
  std::vector<std::pair<FunctionSite, FunctionSite>> pairs;
  for (const HeaderApi* file : files.deleted) {
    for (const Function& function : file->Functions) {
      deleted.push_back(oldSite(function, file->FilePath));
    }
  }
  for (const auto& [oldFile, newFile] : files.paired) {
    const KeySplit<Function> functions =
        splitByKey(oldFile->Functions, newFile->Functions,
                   [](const Function& f) -> const std::string& { return f.Uniquefunname; });
    for (const Function* function : functions.deleted) {
      deleted.push_back(oldSite(*function, oldFile->FilePath));
    }
    for (const Function* function : functions.added) {
      added.push_back(newSite(*function, newFile->FilePath));
    }
    for (const auto& [oldFunction, newFunction] : functions.paired) {
      pairs.emplace_back(oldSite(*oldFunction, oldFile->FilePath), newSite(*newFunction, newFile->FilePath));
    }
  }
  for (const HeaderApi* file : files.added) {
    for (const Function& function : file->Functions) {
      added.push_back(newSite(function, file->FilePath));
    }
  }
  // Pairing by name runs before any entry is written, so a moved function gives no Del and Add
  // entries.
  pairByName(deleted, added, pairs);

  // Entries are written in a fixed order: deletions, then additions, then the judgement of each
  // pair.
  for (const FunctionSite& site : deleted) {
    functionEntry(*site.path, Change::Del, site.exported, site.function->Uniquefunname);
  }
  for (const FunctionSite& site : added) {
    functionEntry(*site.path, Change::Add, site.exported, site.function->Uniquefunname);
  }
  for (const auto& [oldSide, newSide] : pairs) {
    judgePair(oldSide, newSide);
  }

  // Aggregates come after all functions: the records of unmatched files go in whole, and the
  // records of paired files are compared one by one.
  for (const HeaderApi* file : files.deleted) {
    unmatchedAggregates(*file, Change::Del, isExportApiHeadersPath(m_exports.oldHeaders, file->FilePath));
  }
  for (const auto& [oldFile, newFile] : files.paired) {
    compareAggregates(*oldFile, *newFile);
  }
  for (const HeaderApi* file : files.added) {
    unmatchedAggregates(*file, Change::Add, isExportApiHeadersPath(m_exports.newHeaders, file->FilePath));
  }
}

// Pairs what is left by name, across all files (a function that moved to
// another header is the same function): first the prototypes that normalise
// alike, one to one; then a name left with exactly one function on each side.
// Overloads left over stay deleted and added.
void Comparison::pairByName(std::vector<FunctionSite>& deleted, std::vector<FunctionSite>& added,
                            std::vector<std::pair<FunctionSite, FunctionSite>>& pairs) const {
  // Index lists per name, kept in the order of the deleted and added sites.
  std::unordered_map<std::string_view, std::vector<std::size_t>> oldByName;
  std::unordered_map<std::string_view, std::vector<std::size_t>> newByName;
  for (std::size_t at = 0; at < deleted.size(); ++at) {
    oldByName[deleted[at].function->Funname].push_back(at);
  }
  for (std::size_t at = 0; at < added.size(); ++at) {
    newByName[added[at].function->Funname].push_back(at);
  }
  std::vector<bool> oldTaken(deleted.size(), false);
  std::vector<bool> newTaken(added.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> matched;
  // Each index belongs to one name only, so the unspecified order of this map decides which name
  // runs first but changes no match; it only changes the order of matched, which is sorted below.
  for (const auto& [name, newIndices] : newByName) {
    const auto olds = oldByName.find(name);
    // A nameless function is never paired by name.
    if (name.empty() || olds == oldByName.end()) {
      continue;
    }
    // Compares the normalised return type, parameters and qualifiers, normalised with the macros
    // of both documents.
    const auto same = [this](const Function& a, const Function& b) {
      const Prototype x = normalisePrototype(a, m_macros);
      const Prototype y = normalisePrototype(b, m_macros);
      return x.returnType == y.returnType && x.parameters == y.parameters && x.qualifiers == y.qualifiers;
    };
    // Greedy: each new overload takes the first free old overload with the same prototype.
    for (const std::size_t n : newIndices) {
      for (const std::size_t o : olds->second) {
        if (!oldTaken[o] && same(*deleted[o].function, *added[n].function)) {
          oldTaken[o] = newTaken[n] = true;
          matched.emplace_back(o, n);
          break;
        }
      }
    }
    std::vector<std::size_t> oldLeft;
    std::vector<std::size_t> newLeft;
    std::copy_if(olds->second.begin(), olds->second.end(), std::back_inserter(oldLeft),
                 [&](std::size_t o) { return !oldTaken[o]; });
    std::copy_if(newIndices.begin(), newIndices.end(), std::back_inserter(newLeft),
                 [&](std::size_t n) { return !newTaken[n]; });
    // Example: old foo(int) and foo(char*), new foo(int) and foo(long). foo(int) pairs by
    // prototype; the one left on each side is paired too, and judgePair reports the argument
    // change.
    if (oldLeft.size() == 1 && newLeft.size() == 1) {
      oldTaken[oldLeft.front()] = newTaken[newLeft.front()] = true;
      matched.emplace_back(oldLeft.front(), newLeft.front());
    }
  }
  // In the new side's order, as the pairs matched by their text.
  std::sort(matched.begin(), matched.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [o, n] : matched) {
    pairs.emplace_back(deleted[o], added[n]);
  }
  // Whatever stays unpaired replaces both lists, in its earlier order.
  std::vector<FunctionSite> oldRest;
  std::vector<FunctionSite> newRest;
  for (std::size_t at = 0; at < deleted.size(); ++at) {
    if (!oldTaken[at]) {
      oldRest.push_back(deleted[at]);
    }
  }
  for (std::size_t at = 0; at < added.size(); ++at) {
    if (!newTaken[at]) {
      newRest.push_back(added[at]);
    }
  }
  deleted = std::move(oldRest);
  added = std::move(newRest);
}

// A change of export status gives a single entry, under the side that exports, and the prototypes
// are not compared.
void Comparison::judgePair(const FunctionSite& oldSide, const FunctionSite& newSide) {
  // A header that only one version installs: its functions enter or leave the exported interface.
  if (oldSide.exported && !newSide.exported) {
    functionEntry(*oldSide.path, Change::Del, true, oldSide.function->Uniquefunname);
    return;
  }
  if (!oldSide.exported && newSide.exported) {
    functionEntry(*newSide.path, Change::Add, true, newSide.function->Uniquefunname);
    return;
  }
  // The new side's path and export status label every entry, so a function that moved is reported
  // in its new header.
  const bool exported = newSide.exported;
  const std::string& path = *newSide.path;
  const std::string& name = oldSide.function->Funname;
  const Prototype before = normalisePrototype(*oldSide.function, m_macros);
  const Prototype after = normalisePrototype(*newSide.function, m_macros);
  // An empty return type is one the tag generator could not tell: nothing to compare.
  if (before.returnType != after.returnType && !before.returnType.empty() && !after.returnType.empty()) {
    functionEntry(path, Change::Chg, exported,
                  "< " + name + " > return type change : [" + before.returnType + "] -> [" + after.returnType + "]");
  }
  // The qualifiers are printed after the parentheses on both sides of the arrow.
  if (before.parameters != after.parameters || before.qualifiers != after.qualifiers) {
    functionEntry(path, Change::Chg, exported,
                  "< " + name + " > args change : (" + parameterText(before) + ")" + before.qualifiers + " -> (" +
                      parameterText(after) + ")" + after.qualifiers);
  }
  // Only becoming deprecated is reported, not the reverse.
  if (!isDeprecated(before) && isDeprecated(after)) {
    functionEntry(path, Change::Dep, exported, "< " + name + " > deprecated");
  }
  // Only the loss of a static-only visibility is reported; gaining one gives no entry.
  if (const std::string limited = staticVisibility(before); !limited.empty() && staticVisibility(after).empty()) {
    functionEntry(path, Change::Pub, exported,
                  "< " + name + " > visibility change : [" + limited + "] -> [" + visibility(after) + "]");
  }
}

void Comparison::unmatchedAggregates(const HeaderApi& file, Change change, bool exported) {
  for (const Record& record : file.Records) {
    // Records of a file without a partner use plain field lists, unlike the quoted lists used for
    // paired files.
    aggregateEntry(file.FilePath, change, exported, record.Name + " [" + platform::listText(record.Fields) + "]");
  }
}

void Comparison::compareAggregates(const HeaderApi& oldFile, const HeaderApi& newFile) {
  const std::string& path = newFile.FilePath;
  // A record counts as exported when either version exports the file.
  const bool exported = isExportApiHeadersPath(m_exports.oldHeaders, oldFile.FilePath) ||
                        isExportApiHeadersPath(m_exports.newHeaders, path);
  const KeySplit<Record> records = splitByKey(oldFile.Records, newFile.Records,
                                              [](const Record& record) -> const std::string& { return record.Name; });
  // Unpaired records of paired files use their own side's export headers; the path is the same on
  // both sides, because files pair by path.
  for (const Record* record : records.deleted) {
    aggregateEntry(path, Change::Del, isExportApiHeadersPath(m_exports.oldHeaders, path),
                   record->Name + " [" + quotedListText(record->Fields) + "]");
  }
  for (const Record* record : records.added) {
    aggregateEntry(path, Change::Add, isExportApiHeadersPath(m_exports.newHeaders, path),
                   record->Name + " [" + quotedListText(record->Fields) + "]");
  }
  for (const auto& [oldRecord, newRecord] : records.paired) {
    // Equal field lists give no entry.
    if (oldRecord->Fields == newRecord->Fields) {
      continue;
    }
    auto [fieldsChanged, entry] = fieldChangeEntry(newRecord->Name, oldRecord->Fields, newRecord->Fields, exported);
    // Fields that differ only in their order give no del or add line, so both whole lists are
    // shown instead.
    if (!fieldsChanged) {
      aggregateEntry(path, Change::Chg, exported,
                     "<" + newRecord->Name + "> \t [" + platform::listText(oldRecord->Fields) + "] -> [" +
                         platform::listText(newRecord->Fields) + "]");
    }
    // The "below" entry is added in every case and marks an aggregate change.
    addEntry(m_changes, path, std::move(entry.Flag), std::move(entry.Data));
    m_aggregatesChanged = true;
  }
}

bool isContain(const std::string& text, const std::vector<std::string>& items) {
  // A linear search for an exact text match.
  return std::find(items.begin(), items.end(), text) != items.end();
}

}  // namespace

std::pair<bool, apiData> fieldChangeEntry(const std::string& name, const std::vector<std::string>& oldFields,
                                          const std::vector<std::string>& newFields, bool exported) {
  std::string text = "<" + name + "> below\n";
  bool changed = false;
  // Each old field missing from the new list gives a del line, and each new field missing from the
  // old list an add line; only the field being looked up is trimmed.
  for (const std::string& field : oldFields) {
    const std::string trimmed = trimSpace(field);
    if (!isContain(trimmed, newFields)) {
      text += "\t\tdel [" + trimmed + "]\n";
      changed = true;
    }
  }
  for (const std::string& field : newFields) {
    const std::string trimmed = trimSpace(field);
    if (!isContain(trimmed, oldFields)) {
      text += "\t\tadd [" + trimmed + "]\n";
      changed = true;
    }
  }
  // Trailing newlines are dropped. Example: record S with old [int a, int b] and new [int a, long
  // b] gives "<S> below", then "del [int b]" and "add [long b]".
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return {changed, apiData{flagOf(Change::Chg, false, exported), text}};
}

std::int8_t compareFileInfo(ApiChangeMap& changes, const std::vector<HeaderApi>& oldFiles,
                            const std::vector<HeaderApi>& newFiles, const ExportHeaders& exports) {
  // Only two empty sides mean "no change"; one empty side is all added or deleted.
  if (oldFiles.empty() && newFiles.empty()) {
    return 0;
  }
  // The macros of both documents are joined, so a macro known to only one side is still taken out
  // of the other side's prototypes.
  std::set<std::string> macros = macroNames(oldFiles);
  macros.merge(macroNames(newFiles));
  Comparison comparison(changes, exports, std::move(macros));
  comparison.compare(oldFiles, newFiles);
  return comparison.indicator();
}

std::pair<std::int8_t, ApiChangeMap> doApiCompare(const std::string& oldPath, const std::string& newPath,
                                                  const ExportHeaders& exports) {
  ApiChangeMap changes;
  if (oldPath.empty()) {
    platform::logLine("old json path is empty");
    // -1 tells the caller that the comparison could not run; changes stays empty.
    return {-1, changes};
  }
  if (newPath.empty()) {
    platform::logLine("new json path is empty");
    return {-1, changes};
  }
  // A document that readApiDocument refuses compares as one holding no headers; if both are
  // refused, the indicator is 0.
  const platform::Result<std::vector<HeaderApi>> oldFiles = readApiDocument(oldPath);
  const platform::Result<std::vector<HeaderApi>> newFiles = readApiDocument(newPath);
  const std::vector<HeaderApi> none;
  const std::int8_t indicator =
      compareFileInfo(changes, oldFiles ? *oldFiles : none, newFiles ? *newFiles : none, exports);
  return {indicator, std::move(changes)};
}
