#include "surfscan/api_records.h"

#include <iterator>
#include <unordered_map>

#include "surfscan/go_strings.h"

namespace {

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

bool endsWith(const std::string& text, char last) { return !text.empty() && text.back() == last; }

// The parameter list without its parentheses; a signature too short to hold
// both gives no arguments rather than a read out of range. C++ methods carry
// qualifiers behind the list ("() const"): they are no part of the arguments.
std::string argsOf(const CTagsStruct& tag) {
  if (tag.Signature.size() < 2) {
    return "";
  }
  const std::size_t close = tag.Signature.rfind(')');
  if (tag.Signature.front() != '(' || close == std::string::npos || close == 0) {
    return tag.Signature.substr(1, tag.Signature.size() - 2);
  }
  return tag.Signature.substr(1, close - 1);
}

// The qualifiers behind a C++ method's parameter list (" const", " noexcept"),
// kept in the unique name so that a method that gains or loses one changes.
std::string qualifiersOf(const CTagsStruct& tag) {
  const std::size_t close = tag.Signature.rfind(')');
  if (tag.Signature.size() < 2 || tag.Signature.front() != '(' || close == std::string::npos) {
    return "";
  }
  return tag.Signature.substr(close + 1);
}

// "typename:int" gives "int"; "typename:std::string" gives "std".
std::string retOf(const CTagsStruct& tag) {
  const std::size_t colon = tag.Typeref.find(':');
  if (colon == std::string::npos) {
    return "";
  }
  const std::size_t next = tag.Typeref.find(':', colon + 1);
  return tag.Typeref.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
}

// The pattern's text after its first "^" up to the next "^" (or the end); a
// pattern without a caret (dropped by the generator) gives an empty text.
std::string caretText(const CTagsStruct& tag) {
  const std::size_t caret = tag.Pattern.find('^');
  if (caret == std::string::npos) {
    return "";
  }
  const std::size_t next = tag.Pattern.find('^', caret + 1);
  return tag.Pattern.substr(caret + 1, next == std::string::npos ? std::string::npos : next - caret - 1);
}

std::string declOf(const CTagsStruct& tag) {
  const std::string text = caretText(tag);
  return text.substr(0, text.find('$'));
}

std::string afterColon(const std::string& text) {
  const std::size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

std::string scopeKey(const CTagsStruct& tag) { return tag.ScopeKind + ":" + tag.Scope; }

}  // namespace

Function handleFunction(const CTagsStruct& tag, PolicyType language) {
  Function function;
  function.Returntype = retOf(tag);
  function.Args = argsOf(tag);
  const std::string decl = declOf(tag);
  if (contains(tag.Name, "__anon") && language == PolicyCHeader) {
    const std::string head = trimSpace(decl.substr(0, decl.find('{')));
    function.Uniquefunname = function.Returntype + " " + head + "(" + function.Args + ")" + qualifiersOf(tag);
    function.Funname = function.Uniquefunname;
    return function;
  }
  function.Funname = tag.Name;
  const std::string trimmedDecl = trimSpace(decl);
  if (language == PolicyGo && endsWith(trimmedDecl, '{')) {
    function.Uniquefunname = trimSpace(decl.substr(0, decl.find('{')));
  } else if (endsWith(trimmedDecl, ')')) {
    function.Uniquefunname = decl;
  } else if (language == PolicyCHeader) {
    function.Uniquefunname = function.Returntype + " " + tag.Name + "(" + function.Args + ")" + qualifiersOf(tag);
  } else if (language == PolicyGo) {
    function.Uniquefunname = "func " + tag.Name + "(" + function.Args + ")" + function.Returntype;
  }
  return function;
}

std::vector<Record> handleMember(const CTagsStruct& tag, std::vector<Record> records, PolicyType language) {
  if (language == PolicyCHeader) {
    if (!contains(tag.Name, "::") || contains(tag.Scope, "__anon")) {
      return records;
    }
    std::string field;
    if (contains(tag.Typeref, "::__anon")) {
      field = tag.Name;
    } else if (contains(tag.Typeref, ":")) {
      field = afterColon(tag.Typeref) + " " + tag.Name;
    }
    return addRecordArr(std::move(records), scopeKey(tag), field);
  }
  if (language == PolicyGo) {
    if (!contains(tag.Name, ".")) {
      return records;
    }
    std::string field;
    if (contains(tag.Typeref, ":")) {
      field = tag.Name + " " + afterColon(tag.Typeref);
    }
    return addRecordArr(std::move(records), scopeKey(tag), field);
  }
  return records;
}

std::vector<Record> handleProperty(const CTagsStruct& tag, std::vector<Record> records) {
  if (!contains(tag.Name, "::") || contains(tag.Scope, "__anon") || tag.Scope.empty() || tag.ScopeKind.empty()) {
    return records;
  }
  const std::string text = caretText(tag);
  std::string field;
  if (const std::size_t semicolon = text.find(';'); semicolon != std::string::npos) {
    field = text.substr(0, semicolon);
    for (char& c : field) {
      if (c == '\t') {
        c = ' ';
      }
    }
  }
  return addRecordArr(std::move(records), scopeKey(tag), field);
}

std::vector<Record> handleEnumerator(const CTagsStruct& tag, std::vector<Record> records) {
  if (contains(tag.Scope, "__anon")) {
    return records;
  }
  return addRecordArr(std::move(records), scopeKey(tag), tag.Name);
}

std::vector<Record> handleConst(const CTagsStruct& tag, std::vector<Record> records) {
  if (!contains(tag.Name, ".")) {
    return records;
  }
  return addRecordArr(std::move(records), "const:" + tag.Scope, tag.Name);
}

std::vector<Record> handleInterface(const CTagsStruct& tag, std::vector<Record> records) {
  if (!contains(tag.Name, ".")) {
    return records;
  }
  return addRecordArr(std::move(records), "interface", tag.Name);
}

std::vector<Record> handleVar(const CTagsStruct& tag, std::vector<Record> records) {
  if (!contains(tag.Name, ".")) {
    return records;
  }
  return addRecordArr(std::move(records), "var:" + tag.Scope, tag.Name);
}

std::pair<bool, std::vector<std::string>> isInRecordArr(const std::vector<Record>& records, const std::string& key) {
  for (const Record& record : records) {
    if (record.Name == key) {
      return {true, record.Fields};
    }
  }
  return {false, {}};
}

void updateRecordArr(std::vector<Record>& records, const std::string& key, const std::vector<std::string>& fields) {
  for (Record& record : records) {
    if (record.Name == key) {
      record.Fields = fields;
      return;
    }
  }
}

std::vector<Record> addRecordArr(std::vector<Record> records, const std::string& key, const std::string& field) {
  // Same effect as isInRecordArr + updateRecordArr, without copying the fields
  // twice per tag (a header may hold thousands of macros).
  for (Record& record : records) {
    if (record.Name == key) {
      record.Fields.push_back(field);
      return records;
    }
  }
  records.push_back(Record{key, {field}});
  return records;
}

std::pair<std::vector<Function>, std::vector<Record>> analyzeCtagsStruct(const std::vector<CTagsStruct>& tags,
                                                                         PolicyType language) {
  std::vector<Function> functions;
  std::vector<Record> records;
  // Each handler adds at most one field to one record. Run on an empty list, it
  // tells which; the index then finds the record at once, where searching the
  // list for every tag made a header with many aggregates take quadratic time.
  std::unordered_map<std::string, std::size_t> recordIndex;
  const auto merge = [&](std::vector<Record> added) {
    for (Record& record : added) {
      const auto [found, inserted] = recordIndex.try_emplace(record.Name, records.size());
      if (inserted) {
        records.push_back(std::move(record));
      } else {
        auto& fields = records[found->second].Fields;
        fields.insert(fields.end(), std::make_move_iterator(record.Fields.begin()),
                      std::make_move_iterator(record.Fields.end()));
      }
    }
  };
  for (const CTagsStruct& tag : tags) {
    const std::string& kind = tag.Kind;
    if (kind == "function" || kind == "func") {
      if (!tag.Signature.empty()) {
        functions.push_back(handleFunction(tag, language));
      }
    } else if (kind == "prototype") {
      if (!tag.Signature.empty()) {
        functions.push_back(handleFunction(tag, language));
      } else {
        merge(handleProperty(tag, {}));
      }
    } else if (kind == "enumerator") {
      merge(handleEnumerator(tag, {}));
    } else if (kind == "member") {
      merge(handleMember(tag, {}, language));
    } else if (kind == "const" && language == PolicyGo) {
      merge(handleConst(tag, {}));
    } else if (kind == "interface" && language == PolicyGo) {
      merge(handleInterface(tag, {}));
    } else if (kind == "var" && language == PolicyGo) {
      merge(handleVar(tag, {}));
    } else if (kind == "macro" && (language == PolicyCSource || language == PolicyCHeader)) {
      merge({Record{"macro", {tag.Name + tag.Signature}}});
    } else if (kind == "namespace") {
      merge({Record{"namespace", {tag.Name + tag.Signature}}});
    }
  }
  return {std::move(functions), std::move(records)};
}

std::string buildHeaderJson(const std::string& filePath, const std::vector<CTagsStruct>& tags, PolicyType language) {
  auto [functions, records] = analyzeCtagsStruct(tags, language);
  if (functions.empty() && records.empty()) {
    return "";
  }
  return encodeFileRecords(FileRecords{filePath, std::move(functions), std::move(records)});
}

std::string generateHeaderJson(const std::string& filePath, const std::string& tagFile, PolicyType language) {
  const platform::Result<std::vector<CTagsStruct>> tags = readCTagsJson(tagFile);
  return buildHeaderJson(filePath, tags ? *tags : std::vector<CTagsStruct>{}, language);
}
