/*
 * Turns the tags reported for one file into the functions and records of that file's API document
 * line. HeaderBuilder::add sorts each tag by its kind: functions and prototypes with a signature
 * become Function entries through handleFunction. Members, properties, enumerators, macros,
 * namespaces and the Go-only const, interface and var tags are filed by addRecordArr into records
 * keyed by scope. take or takeLine finishes a file. analyzeCtagsStruct and buildHeaderJson feed an
 * in-memory tag list, while generateHeaderJson streams a tag file through readCTags.
 */
#include "surfscan/api_records.h"

#include "surfscan/go_strings.h"

namespace {

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The parameter list without its parentheses; a signature too short to hold
// both gives no arguments rather than a read out of range. C++ methods carry
// qualifiers behind the list ("() const"): they are no part of the arguments.
std::string argsOf(const CTagsStruct& tag) {
  if (tag.Signature.size() < 2) {
    return "";
  }
  const std::size_t close = tag.Signature.rfind(')');
  // A signature that does not start with "(" or has no ")" after its first character loses its
  // first and last characters, whatever they are.
  if (tag.Signature.front() != '(' || close == std::string::npos || close == 0) {
    return tag.Signature.substr(1, tag.Signature.size() - 2);
  }
  // For "(int a) const" the last ")" is at 6, which gives "int a".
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
  // Cutting at the first "$" ends a pattern anchored at the line's end: "/^int f(int a);$/" gives
  // "int f(int a);".
  return text.substr(0, text.find('$'));
}

std::string afterColon(const std::string& text) {
  const std::size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

std::string scopeKey(const CTagsStruct& tag) { return tag.ScopeKind + ":" + tag.Scope; }

// The declaration's text before the function's name, trimmed: the return type
// where the generator gave none (it drops it after a function-like macro such
// as a deprecation before the type).
std::string returnTextOf(const std::string& decl, const std::string& name) {
  const std::size_t colons = name.rfind("::");
  const std::string shortName = colons == std::string::npos ? name : name.substr(colons + 2);
  // A match need not start a word; the first occurrence followed by blanks or tabs and "(" ends
  // the return text. For "ZSTD_DEPRECATED(\"x\") size_t f(void)" with the name "f", this gives
  // "ZSTD_DEPRECATED(\"x\") size_t".
  for (std::size_t at = decl.find(shortName); at != std::string::npos; at = decl.find(shortName, at + 1)) {
    std::size_t after = at + shortName.size();
    while (after < decl.size() && (decl[after] == ' ' || decl[after] == '\t')) {
      ++after;
    }
    if (after < decl.size() && decl[after] == '(') {
      return trimSpace(decl.substr(0, at));
    }
  }
  return "";
}

}  // namespace

Function handleFunction(const CTagsStruct& tag, PolicyType language) {
  Function function;
  const std::string decl = declOf(tag);
  function.Returntype = retOf(tag);
  // Go keeps only the type reference; for C and C++, a missing type reference is taken from the
  // declaration text.
  if (function.Returntype.empty() && language != PolicyGo) {
    function.Returntype = returnTextOf(decl, tag.Name);
  }
  function.Args = argsOf(tag);
  // An anonymous header function has no usable name, so its declaration head up to "{" builds both
  // the name and the unique name.
  if (contains(tag.Name, "__anon") && language == PolicyCHeader) {
    const std::string head = trimSpace(decl.substr(0, decl.find('{')));
    function.Uniquefunname = function.Returntype + " " + head + "(" + function.Args + ")" + qualifiersOf(tag);
    function.Funname = function.Uniquefunname;
    return function;
  }
  function.Funname = tag.Name;
  const std::string trimmedDecl = trimSpace(decl);
  // A declaration that ends in ")" is used as written, with a Go body "{" cut off first. Others
  // are rebuilt: "int f(int a);" in a header gives "int f(int a)". For other languages the unique
  // name stays empty.
  if (language == PolicyGo && trimmedDecl.ends_with('{')) {
    function.Uniquefunname = trimSpace(decl.substr(0, decl.find('{')));
  } else if (trimmedDecl.ends_with(')')) {
    function.Uniquefunname = decl;
  } else if (language == PolicyCHeader) {
    function.Uniquefunname = function.Returntype + " " + tag.Name + "(" + function.Args + ")" + qualifiersOf(tag);
  } else if (language == PolicyGo) {
    function.Uniquefunname = "func " + tag.Name + "(" + function.Args + ")" + function.Returntype;
  }
  return function;
}

void handleMember(const CTagsStruct& tag, RecordList& records, PolicyType language) {
  if (language == PolicyCHeader) {
    // Only members whose tag name carries the scope and whose scope is not anonymous are kept.
    if (!contains(tag.Name, "::") || contains(tag.Scope, "__anon")) {
      return;
    }
    std::string field;
    // A member of an anonymous type is listed by name alone. Otherwise the type after the first
    // colon is put in front: "typename:std::string" gives "std::string x". Without a colon an
    // empty field is still added.
    if (contains(tag.Typeref, "::__anon")) {
      field = tag.Name;
    } else if (contains(tag.Typeref, ":")) {
      field = afterColon(tag.Typeref) + " " + tag.Name;
    }
    addRecordArr(records, scopeKey(tag), std::move(field));
  } else if (language == PolicyGo) {
    if (!contains(tag.Name, ".")) {
      return;
    }
    std::string field;
    if (contains(tag.Typeref, ":")) {
      field = tag.Name + " " + afterColon(tag.Typeref);
    }
    addRecordArr(records, scopeKey(tag), std::move(field));
  }
}

void handleProperty(const CTagsStruct& tag, RecordList& records) {
  // A scoped name and a non-empty, non-anonymous scope are needed, since the record key is built
  // from them.
  if (!contains(tag.Name, "::") || contains(tag.Scope, "__anon") || tag.Scope.empty() || tag.ScopeKind.empty()) {
    return;
  }
  const std::string text = caretText(tag);
  std::string field;
  // The field is the declaration up to its first ";", with tabs turned into blanks; without a ";"
  // the field is empty but still added.
  if (const std::size_t semicolon = text.find(';'); semicolon != std::string::npos) {
    field = text.substr(0, semicolon);
    for (char& c : field) {
      if (c == '\t') {
        c = ' ';
      }
    }
  }
  addRecordArr(records, scopeKey(tag), std::move(field));
}

void handleEnumerator(const CTagsStruct& tag, RecordList& records) {
  if (!contains(tag.Scope, "__anon")) {
    addRecordArr(records, scopeKey(tag), tag.Name);
  }
}

void handleConst(const CTagsStruct& tag, RecordList& records) {
  if (contains(tag.Name, ".")) {
    addRecordArr(records, "const:" + tag.Scope, tag.Name);
  }
}

void handleInterface(const CTagsStruct& tag, RecordList& records) {
  if (contains(tag.Name, ".")) {
    addRecordArr(records, "interface", tag.Name);
  }
}

void handleVar(const CTagsStruct& tag, RecordList& records) {
  if (contains(tag.Name, ".")) {
    addRecordArr(records, "var:" + tag.Scope, tag.Name);
  }
}

void addRecordArr(RecordList& records, const std::string& key, std::string field) {
  // index maps each key to its position in records. Records therefore keep the order in which
  // their keys first appeared, and a repeated key appends to the existing record instead of making
  // a duplicate.
  const auto [found, inserted] = records.index.try_emplace(key, records.records.size());
  if (inserted) {
    records.records.push_back(Record{key, {std::move(field)}});
  } else {
    records.records[found->second].Fields.push_back(std::move(field));
  }
}

HeaderBuilder::HeaderBuilder(PolicyType language) : m_language(language) {}

void HeaderBuilder::add(const CTagsStruct& tag) {
  const std::string& kind = tag.Kind;
  if (kind == "function" || kind == "func") {
    // A function tag without a signature is dropped.
    if (!tag.Signature.empty()) {
      m_functions.push_back(handleFunction(tag, m_language));
    }
  } else if (kind == "prototype") {
    // A prototype without a signature is filed as a property of its scope instead.
    if (!tag.Signature.empty()) {
      m_functions.push_back(handleFunction(tag, m_language));
    } else {
      handleProperty(tag, m_records);
    }
  } else if (kind == "enumerator") {
    handleEnumerator(tag, m_records);
  } else if (kind == "member") {
    handleMember(tag, m_records, m_language);
  } else if (kind == "const" && m_language == PolicyGo) {
    handleConst(tag, m_records);
  } else if (kind == "interface" && m_language == PolicyGo) {
    handleInterface(tag, m_records);
  } else if (kind == "var" && m_language == PolicyGo) {
    handleVar(tag, m_records);
  } else if (kind == "macro" && (m_language == PolicyCSource || m_language == PolicyCHeader)) {
    // The field is the name plus the signature, such as "MAX(a,b)", which macroNames cuts back to
    // the name.
    addRecordArr(m_records, "macro", tag.Name + tag.Signature);
  } else if (kind == "namespace") {
    addRecordArr(m_records, "namespace", tag.Name + tag.Signature);
  }
}

std::pair<std::vector<Function>, std::vector<Record>> HeaderBuilder::take() {
  // index is cleared along with moving the records out, so no positions into the handed-out
  // records remain.
  m_records.index.clear();
  return {std::move(m_functions), std::move(m_records.records)};
}

std::string HeaderBuilder::takeLine(const std::string& filePath) {
  auto [functions, records] = take();
  // A file with no functions and no records gives no line.
  if (functions.empty() && records.empty()) {
    return "";
  }
  return encodeHeaderApi(HeaderApi{filePath, std::move(functions), std::move(records)});
}

std::pair<std::vector<Function>, std::vector<Record>> analyzeCtagsStruct(const std::vector<CTagsStruct>& tags,
                                                                         PolicyType language) {
  HeaderBuilder builder(language);
  for (const CTagsStruct& tag : tags) {
    builder.add(tag);
  }
  return builder.take();
}

std::string buildHeaderJson(const std::string& filePath, const std::vector<CTagsStruct>& tags, PolicyType language) {
  HeaderBuilder builder(language);
  for (const CTagsStruct& tag : tags) {
    builder.add(tag);
  }
  return builder.takeLine(filePath);
}

platform::Result<std::string> generateHeaderJson(const std::string& filePath, const std::string& tagFile,
                                                 PolicyType language) {
  HeaderBuilder builder(language);
  // On a read failure the tags already added are discarded and the reader's error is returned.
  if (platform::Result<void> read = readCTags(tagFile, [&](const CTagsStruct& tag) { builder.add(tag); }); !read) {
    return tl::unexpected(read.error());
  }
  return builder.takeLine(filePath);
}
