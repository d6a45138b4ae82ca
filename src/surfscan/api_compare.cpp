#include "surfscan/api_compare.h"

#include <string_view>
#include <unordered_map>

#include "platform/go_quote.h"
#include "platform/logger.h"
#include "platform/text.h"
#include "surfscan/export_headers.h"
#include "surfscan/go_strings.h"

namespace {

enum class Change { Add, Del, Chg };

std::string flagOf(Change change, bool function, bool exported) {
  const char* verb = change == Change::Add ? "Add" : change == Change::Del ? "Del" : "Chg";
  return std::string("[") + verb + (exported ? "_export" : "") + (function ? "_fun]" : "_struct]");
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
  std::vector<apiData>& entries = changes[path];
  if (!data.empty()) {
    entries.push_back(apiData{std::move(flag), std::move(data)});
  }
}

// Reports every function and aggregate of a file the other side lacks.
void addUnmatchedFile(ApiChangeMap& changes, const File_Info& file, Change change, bool& functionsChanged,
                      bool& aggregatesChanged) {
  const bool exported = isExportApiHeadersPath(file.FilePath);
  for (const Function& function : file.Functions) {
    addEntry(changes, file.FilePath, flagOf(change, true, exported), function.Uniquefunname);
  }
  functionsChanged = functionsChanged || !file.Functions.empty();
  for (const Record& record : file.Records) {
    addEntry(changes, file.FilePath, flagOf(change, false, exported),
             record.Name + " [" + platform::listText(record.Fields) + "]");
  }
  aggregatesChanged = aggregatesChanged || !file.Records.empty();
}

// Indexes items by name, keeping the first of equal names as a linear search
// would find it; empty names match nothing. A header with tens of thousands of
// functions then compares in linear rather than quadratic time.
template <typename Item, typename Name>
std::unordered_map<std::string_view, const Item*> indexByName(const std::vector<Item>& items, Name name) {
  std::unordered_map<std::string_view, const Item*> index;
  index.reserve(items.size());
  for (const Item& item : items) {
    if (!name(item).empty()) {
      index.try_emplace(name(item), &item);
    }
  }
  return index;
}

template <typename Item>
const Item* lookUp(const std::unordered_map<std::string_view, const Item*>& index, const std::string& name) {
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

}  // namespace

const File_Info* findFileFuns(const std::string& path, const std::vector<File_Info>& files) {
  if (path.empty()) {
    return nullptr;
  }
  for (const File_Info& file : files) {
    if (file.FilePath == path) {
      return &file;
    }
  }
  return nullptr;
}

bool isFunsChange(const std::vector<Compare_Function>& pairs) {
  for (const Compare_Function& pair : pairs) {
    if (pair.Fun_1.Returntype != pair.Fun_2.Returntype || pair.Fun_1.Args != pair.Fun_2.Args) {
      return true;
    }
  }
  return false;
}

bool isContain(const std::string& text, const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    if (item == text) {
      return true;
    }
  }
  return false;
}

std::pair<bool, std::vector<apiData>> printfChangeStruct(const std::string& name,
                                                         const std::vector<std::string>& oldFields,
                                                         const std::vector<std::string>& newFields, bool exported) {
  std::string text = "<" + name + "> below\n";
  bool changed = false;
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
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return {changed, {apiData{flagOf(Change::Chg, false, exported), text}}};
}

bool compareFileFun(ApiChangeMap& changes, const File_Info& oldFile, const File_Info& newFile) {
  // A side without functions still counts: its counterpart's are added or deleted.
  if (oldFile.Functions.empty() && newFile.Functions.empty()) {
    return false;
  }
  const std::string& path = newFile.FilePath;
  const auto uniqueName = [](const Function& function) -> const std::string& { return function.Uniquefunname; };
  const auto oldIndex = indexByName(oldFile.Functions, uniqueName);
  const auto newIndex = indexByName(newFile.Functions, uniqueName);
  std::vector<const Function*> deleted;
  for (const Function& function : oldFile.Functions) {
    if (lookUp(newIndex, function.Uniquefunname) == nullptr) {
      deleted.push_back(&function);
    }
  }
  std::vector<Compare_Function> pairs;
  std::vector<const Function*> added;
  for (const Function& function : newFile.Functions) {
    if (const Function* old = lookUp(oldIndex, function.Uniquefunname)) {
      pairs.push_back(Compare_Function{*old, function});
    } else {
      added.push_back(&function);
    }
  }
  bool changed = !deleted.empty() || !added.empty();
  const bool exported = isExportApiHeadersPath(path);
  for (const Function* function : deleted) {
    addEntry(changes, path, flagOf(Change::Del, true, exported), function->Uniquefunname);
  }
  for (const Function* function : added) {
    addEntry(changes, path, flagOf(Change::Add, true, exported), function->Uniquefunname);
  }
  if (pairs.empty() || !isFunsChange(pairs)) {
    return changed;
  }
  for (const Compare_Function& pair : pairs) {
    if (pair.Fun_1.Returntype != pair.Fun_2.Returntype) {
      addEntry(changes, path, flagOf(Change::Chg, true, exported),
               "< " + pair.Fun_1.Funname + " > return type change : [" + pair.Fun_1.Returntype + "] -> [" +
                   pair.Fun_2.Returntype + "]");
      changed = true;
    }
    if (pair.Fun_1.Args != pair.Fun_2.Args) {
      addEntry(changes, path, flagOf(Change::Chg, true, exported),
               "< " + pair.Fun_1.Funname + " > args change : (" + pair.Fun_1.Args + ") -> (" + pair.Fun_2.Args + ")");
      changed = true;
    }
  }
  return changed;
}

bool compareFileStruct(ApiChangeMap& changes, const File_Info& oldFile, const File_Info& newFile) {
  if (oldFile.Records.empty() && newFile.Records.empty()) {
    return false;
  }
  const std::string& path = newFile.FilePath;
  const auto recordName = [](const Record& record) -> const std::string& { return record.Name; };
  const auto oldIndex = indexByName(oldFile.Records, recordName);
  const auto newIndex = indexByName(newFile.Records, recordName);
  std::vector<const Record*> deleted;
  for (const Record& record : oldFile.Records) {
    if (lookUp(newIndex, record.Name) == nullptr) {
      deleted.push_back(&record);
    }
  }
  std::vector<Compare_Struct> pairs;
  std::vector<const Record*> added;
  for (const Record& record : newFile.Records) {
    if (const Record* old = lookUp(oldIndex, record.Name)) {
      pairs.push_back(Compare_Struct{record.Name, old->Fields, record.Fields});
    } else {
      added.push_back(&record);
    }
  }
  bool changed = !deleted.empty() || !added.empty();
  const bool exported = isExportApiHeadersPath(path);
  for (const Record* record : deleted) {
    addEntry(changes, path, flagOf(Change::Del, false, exported),
             record->Name + " [" + quotedListText(record->Fields) + "]");
  }
  for (const Record* record : added) {
    addEntry(changes, path, flagOf(Change::Add, false, exported),
             record->Name + " [" + quotedListText(record->Fields) + "]");
  }
  for (const Compare_Struct& pair : pairs) {
    if (pair.Fields_1 == pair.Fields_2) {
      continue;
    }
    changed = true;
    auto [fieldsChanged, entries] = printfChangeStruct(pair.Name, pair.Fields_1, pair.Fields_2, exported);
    if (!fieldsChanged) {
      addEntry(changes, path, flagOf(Change::Chg, false, exported),
               "<" + pair.Name + "> \t [" + platform::listText(pair.Fields_1) + "] -> [" +
                   platform::listText(pair.Fields_2) + "]");
    }
    for (apiData& entry : entries) {
      if (!entry.Flag.empty() && !entry.Data.empty()) {
        addEntry(changes, path, std::move(entry.Flag), std::move(entry.Data));
      }
    }
  }
  return changed;
}

std::int8_t compareFileInfo(ApiChangeMap& changes, const std::vector<File_Info>& oldFiles,
                            const std::vector<File_Info>& newFiles) {
  // Only two empty sides mean "no change"; one empty side is all added or deleted.
  if (oldFiles.empty() && newFiles.empty()) {
    return 0;
  }
  bool functionsChanged = false;
  bool aggregatesChanged = false;
  for (const File_Info& oldFile : oldFiles) {
    if (findFileFuns(oldFile.FilePath, newFiles) == nullptr) {
      addUnmatchedFile(changes, oldFile, Change::Del, functionsChanged, aggregatesChanged);
    }
  }
  for (const File_Info& newFile : newFiles) {
    const File_Info* oldFile = findFileFuns(newFile.FilePath, oldFiles);
    if (oldFile == nullptr) {
      addUnmatchedFile(changes, newFile, Change::Add, functionsChanged, aggregatesChanged);
      continue;
    }
    functionsChanged = compareFileFun(changes, *oldFile, newFile) || functionsChanged;
    aggregatesChanged = compareFileStruct(changes, *oldFile, newFile) || aggregatesChanged;
  }
  return static_cast<std::int8_t>((functionsChanged ? 1 : 0) | (aggregatesChanged ? 2 : 0));
}

std::pair<std::int8_t, ApiChangeMap> doApiCompare(const std::string& oldPath, const std::string& newPath) {
  ApiChangeMap changes;
  if (oldPath.empty()) {
    platform::logLine("old json path is empty");
    return {-1, changes};
  }
  if (newPath.empty()) {
    platform::logLine("new json path is empty");
    return {-1, changes};
  }
  const platform::Result<std::vector<File_Info>> oldFiles = readLine(oldPath);
  const platform::Result<std::vector<File_Info>> newFiles = readLine(newPath);
  const std::vector<File_Info> none;
  const std::int8_t indicator = compareFileInfo(changes, oldFiles ? *oldFiles : none, newFiles ? *newFiles : none);
  return {indicator, std::move(changes)};
}
