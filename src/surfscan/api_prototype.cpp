/*
 * Turns a function entry of an API document into a normalised prototype. aroundName splits the
 * unique name around the function's name into a return-type head and a qualifier tail. tokenise
 * breaks each piece into tokens, and removeAnnotations moves storage keywords, attributes and
 * capital annotation macros into the prototype's annotation list. withoutName then strips
 * parameter names so that only types remain. The known macro names come from macroNames over the
 * documents' "macro" records, so that set must exist before normalising. The query functions at
 * the end only read the annotations and parameters that normalisePrototype filled.
 */
#include "surfscan/api_prototype.h"

#include <algorithm>
#include <cctype>

namespace {

bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Only the first character is tested, so numbers count as words: "int" and "10" are words, while
// "*" and "::" are not.
bool isWord(const std::string& token) { return !token.empty() && isWordChar(token.front()); }

// A name written in capitals (digits and underscores allowed), as macros are.
bool isCapitalName(const std::string& token) {
  // At least one capital letter is needed, so "_" and "123" are not capital names, while
  // "ZSTD_API2" is.
  return isWord(token) &&
         std::none_of(token.begin(), token.end(),
                      [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }) &&
         std::any_of(token.begin(), token.end(),
                     [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; });
}

// Keywords that say how a function is stored or compiled, not what users call.
bool isStorageWord(const std::string& token) {
  static const std::set<std::string> kWords = {"extern",
                                               "static",
                                               "inline",
                                               "__inline",
                                               "__inline__",
                                               "__extension__",
                                               "virtual",
                                               "explicit",
                                               "friend",
                                               "register",
                                               "__THROW",
                                               "__wur",
                                               "__attribute_pure__",
                                               "__attribute_const__",
                                               "__attribute_malloc__",
                                               "__attribute_warn_unused_result__"};
  return kWords.contains(token);
}

// Words that take a parenthesised argument and only annotate the declaration.
bool isAttributeWord(const std::string& token) {
  static const std::set<std::string> kWords = {"__attribute__",
                                               "__attribute",
                                               "__declspec",
                                               "__asm__",
                                               "__asm",
                                               "asm",
                                               "alignas",
                                               "_Alignas",
                                               "__nonnull",
                                               "__attr_access",
                                               "__attribute_deprecated_msg__"};
  return kWords.contains(token);
}

// Skips a balanced parenthesised group starting at tokens[at] == "("; returns
// the index after it and appends its text to inside.
std::size_t skipGroup(const std::vector<std::string>& tokens, std::size_t at, std::string& inside) {
  // The opening "(" and every inner token, nested parentheses included, go into inside; only the
  // group's final ")" is left out. For "( ( deprecated ) )" at 0, inside is "((deprecated)" and 5
  // is returned. An unbalanced group runs to the end and returns tokens.size().
  int depth = 0;
  for (; at < tokens.size(); ++at) {
    if (tokens[at] == "(") {
      ++depth;
    } else if (tokens[at] == ")") {
      if (--depth == 0) {
        return at + 1;
      }
    }
    inside += tokens[at];
  }
  return at;
}

// Takes the annotations out of tokens: storage keywords, attributes and known
// capital macros (with their arguments). In a return type a capital name
// followed by "(" is a function-like annotation even where its macro is not known.
std::vector<std::string> removeAnnotations(const std::vector<std::string>& tokens, const std::set<std::string>& macros,
                                           bool returnType, std::vector<std::string>& annotations) {
  std::vector<std::string> kept;
  for (std::size_t at = 0; at < tokens.size();) {
    const std::string& token = tokens[at];
    // callFollows decides whether an annotation also swallows the parenthesised argument list
    // behind it.
    const bool callFollows = at + 1 < tokens.size() && tokens[at + 1] == "(";
    if (isStorageWord(token)) {
      annotations.push_back(token);
      ++at;
    } else if (token == "[[") {
      std::string inside;
      const std::size_t end =
          std::find(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens.end(), "]]") - tokens.begin();
      for (std::size_t i = at + 1; i < end; ++i) {
        inside += tokens[i];
      }
      annotations.push_back(inside);
      at = std::min(end + 1, tokens.size());
    } else if (isAttributeWord(token) ||
               (isCapitalName(token) && (macros.contains(token) || (returnType && callFollows)))) {
      std::string inside;
      at = callFollows ? skipGroup(tokens, at + 1, inside) : at + 1;
      // The stored annotation is the word itself, not its arguments, unless the arguments mention
      // deprecated: "__attribute__((deprecated))" is stored as "deprecated".
      annotations.push_back(inside.find("deprecated") != std::string::npos ? "deprecated" : token);
    } else {
      // Compiler spellings are folded to the standard keywords, so "__const char*" and "const
      // char*" give the same text.
      kept.push_back(token == "__const"                                   ? "const"
                     : (token == "__restrict" || token == "__restrict__") ? "restrict"
                                                                          : token);
      ++at;
    }
  }
  return kept;
}

// Joins tokens with a blank only between two words: "const char*", "unsigned int".
std::string joinTokens(const std::vector<std::string>& tokens) {
  std::string text;
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    // "const char * p" gives "const char*p" and "int , long" gives "int,long".
    if (at > 0 && isWord(tokens[at - 1]) && isWord(tokens[at])) {
      text += ' ';
    }
    text += tokens[at];
  }
  return text;
}

bool isTypeWord(const std::string& token) {
  static const std::set<std::string> kWords = {"void",    "char",     "short",    "int",    "long",  "float",
                                               "double",  "signed",   "unsigned", "_Bool",  "bool",  "_Complex",
                                               "const",   "volatile", "restrict", "struct", "union", "enum",
                                               "wchar_t", "auto",     "typename", "class"};
  return kWords.contains(token);
}

bool isQualifier(const std::string& token) { return token == "const" || token == "volatile" || token == "restrict"; }

std::vector<std::string> withoutName(std::vector<std::string> tokens);
std::vector<std::vector<std::string>> splitParameters(const std::vector<std::string>& tokens);

// Drops the parameter names of the parameter list that follows a function
// pointer's declarator, which ends before tokens[from].
std::vector<std::string> withoutInnerNames(std::vector<std::string> tokens, std::size_t from) {
  // from is the index just past the declarator's name, or where the name was. The first "(" at or
  // after it therefore opens the pointer's own parameter list: in "void ( * ) ( int x )" from
  // points at the ")" after "*".
  const auto open =
      std::find(tokens.begin() + static_cast<std::ptrdiff_t>(std::min(from, tokens.size())), tokens.end(), "(");
  if (open == tokens.end()) {
    return tokens;
  }
  int depth = 0;
  auto close = open;
  for (; close != tokens.end(); ++close) {
    depth += *close == "(" ? 1 : *close == ")" ? -1 : 0;
    if (depth == 0) {
      break;
    }
  }
  // With no list or an unclosed list the tokens come back unchanged.
  if (close == tokens.end()) {
    return tokens;
  }
  const std::vector<std::string> inner(open + 1, close);
  std::vector<std::string> rebuilt(tokens.begin(), open + 1);
  if (!inner.empty()) {
    bool first = true;
    // Each inner parameter goes through withoutName again, so nested function pointers lose their
    // names too; an empty list "()" stays empty.
    for (const std::vector<std::string>& parameter : splitParameters(inner)) {
      if (!first) {
        rebuilt.emplace_back(",");
      }
      first = false;
      for (std::string& token : withoutName(parameter)) {
        rebuilt.push_back(std::move(token));
      }
    }
  }
  // close is the matching ")" itself, so appending from it restores the end of the list and
  // anything after it, such as array bounds.
  rebuilt.insert(rebuilt.end(), close, tokens.end());
  return rebuilt;
}

// Drops the declared name of one parameter: "size_t code" gives "size_t",
// "void (*cb)(int)" gives "void(*)(int)", "int a[10]" gives "int[10]".
std::vector<std::string> withoutName(std::vector<std::string> tokens) {
  // A default argument is no part of the type.
  if (const auto equals = std::find(tokens.begin(), tokens.end(), "="); equals != tokens.end()) {
    tokens.erase(equals, tokens.end());
  }
  // Function-pointer, block and function-reference declarators are found as "(" followed by "*",
  // "^" or "&". Only the first such group is handled before returning.
  for (std::size_t at = 0; at + 2 < tokens.size(); ++at) {
    if (tokens[at] == "(" && (tokens[at + 1] == "*" || tokens[at + 1] == "^" || tokens[at + 1] == "&")) {
      std::size_t name = at + 1;
      while (name < tokens.size() &&
             (tokens[name] == "*" || tokens[name] == "^" || tokens[name] == "&" || isQualifier(tokens[name]))) {
        ++name;
      }
      // Pointer marks and qualifiers are skipped first, so "(* const cb)" also loses "cb". The
      // name is dropped only when one word sits right before ")", so an unnamed "(*)" is left as
      // it is.
      if (name < tokens.size() && isWord(tokens[name]) && name + 1 < tokens.size() && tokens[name + 1] == ")") {
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(name));
      }
      return withoutInnerNames(std::move(tokens), name);
    }
  }
  // Trailing array bounds are stepped over so that the name sits just before them. For "int a [ 10
  // ]", end becomes 2, the index of "[", and tokens[1] is "a"; "int a[2][3]" walks back over both
  // bounds.
  std::size_t end = tokens.size();
  while (end > 0 && tokens[end - 1] == "]") {
    // The reverse search starts at tokens[end - 1]; rend() - open counts up to and including the
    // "[", so one less is its index.
    const auto open = std::find(tokens.rbegin() + static_cast<std::ptrdiff_t>(tokens.size() - end), tokens.rend(), "[");
    if (open == tokens.rend()) {
      break;
    }
    end = static_cast<std::size_t>(tokens.rend() - open) - 1;
  }
  // A single token, a non-word such as "*", or a built-in type word at the end means there is no
  // name: "int", "char*" and "unsigned int" stay whole.
  if (end < 2 || !isWord(tokens[end - 1]) || isTypeWord(tokens[end - 1])) {
    return tokens;
  }
  const std::string& before = tokens[end - 2];
  // After struct, union, enum, class or "::", the last word is a type name, as in "struct point"
  // or "ns::Type".
  if (before == "struct" || before == "union" || before == "enum" || before == "class" || before == "::") {
    return tokens;
  }
  // The last word is a name only when some non-qualifier comes before it. "size_t n" drops "n",
  // but "const size_t" keeps "size_t", because only "const" precedes it.
  const bool typeBefore = std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(end - 1),
                                      [](const std::string& token) { return !isQualifier(token); });
  if (typeBefore) {
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(end - 1));
  }
  return tokens;
}

// Splits a parameter list at its top-level commas.
std::vector<std::vector<std::string>> splitParameters(const std::vector<std::string>& tokens) {
  // The list starts with one empty parameter, so empty input gives one empty parameter. Every
  // bracket kind raises the depth, including the "<" and ">" of templates, so the commas in
  // "std::map<int, int>" do not split.
  std::vector<std::vector<std::string>> parameters(1);
  int depth = 0;
  for (const std::string& token : tokens) {
    if (token == "(" || token == "[" || token == "<" || token == "{") {
      ++depth;
    } else if (token == ")" || token == "]" || token == ">" || token == "}") {
      --depth;
    } else if (token == "," && depth == 0) {
      parameters.emplace_back();
      continue;
    }
    parameters.back().push_back(token);
  }
  return parameters;
}

// The last name part of a function name ("ns::Class::method" gives "method").
std::string shortName(const std::string& name) {
  const std::size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

// The text of the unique name before the function's name and, behind its
// parameter list, the text after it.
std::pair<std::string, std::string> aroundName(const std::string& unique, const std::string& name) {
  const std::string wanted = shortName(name);
  // Each occurrence is tried until one starts a word and is followed, after blanks, by "(". In
  // "buf_t buf(int)" with the name "buf", the match at 0 is followed by "_" and is skipped; the
  // one at 6 is taken.
  std::size_t at = unique.find(wanted);
  while (at != std::string::npos) {
    const bool startsWord = at == 0 || !isWordChar(unique[at - 1]);
    std::size_t after = at + wanted.size();
    while (after < unique.size() && unique[after] == ' ') {
      ++after;
    }
    if (startsWord && after < unique.size() && unique[after] == '(') {
      // depth counts from the "(" itself, so close stops at its matching ")"; without one the tail
      // is empty.
      int depth = 0;
      std::size_t close = after;
      for (; close < unique.size(); ++close) {
        if (unique[close] == '(') {
          ++depth;
        } else if (unique[close] == ')' && --depth == 0) {
          break;
        }
      }
      // For "int ns::Class::f(void) const" with the name "f", head walks back over "Class::" and
      // "ns::", which gives "int " and " const".
      std::size_t head = at;
      // A qualified name ("ns::f") belongs to the name, not the return type.
      while (head >= 2 && unique.compare(head - 2, 2, "::") == 0) {
        head -= 2;
        while (head > 0 && isWordChar(unique[head - 1])) {
          --head;
        }
      }
      return {unique.substr(0, head), close < unique.size() ? unique.substr(close + 1) : ""};
    }
    at = unique.find(wanted, at + 1);
  }
  return {"", ""};
}

}  // namespace

std::vector<std::string> tokenise(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++at;
    } else if (text.substr(at, 2) == "/*") {
      const std::size_t end = text.find("*/", at + 2);
      at = end == std::string_view::npos ? text.size() : end + 2;
    } else if (text.substr(at, 2) == "//") {
      const std::size_t end = text.find('\n', at);
      at = end == std::string_view::npos ? text.size() : end + 1;
    } else if (isWordChar(c)) {
      const std::size_t start = at;
      while (at < text.size() && (isWordChar(text[at]) || (!isWordStart(text[start]) && text[at] == '.'))) {
        ++at;
      }
      tokens.emplace_back(text.substr(start, at - start));
    } else if (c == '"' || c == '\'') {
      const std::size_t start = at++;
      while (at < text.size() && text[at] != c) {
        at += text[at] == '\\' ? 2 : 1;
      }
      at = std::min(at + 1, text.size());
      tokens.emplace_back(text.substr(start, at - start));
    } else if (text.substr(at, 3) == "...") {
      tokens.emplace_back("...");
      at += 3;
    } else if (text.substr(at, 2) == "::" || text.substr(at, 2) == "&&" || text.substr(at, 2) == "[[" ||
               text.substr(at, 2) == "]]") {
      tokens.emplace_back(text.substr(at, 2));
      at += 2;
    } else {
      tokens.emplace_back(1, c);
      ++at;
    }
  }
  return tokens;
}

std::set<std::string> macroNames(const std::vector<HeaderApi>& files) {
  std::set<std::string> names;
  for (const HeaderApi& file : files) {
    for (const Record& record : file.Records) {
      if (record.Name != "macro") {
        continue;
      }
      for (const std::string& field : record.Fields) {
        names.insert(field.substr(0, field.find('(')));
      }
    }
  }
  return names;
}

Prototype normalisePrototype(const Function& function, const std::set<std::string>& macros) {
  Prototype prototype;
  const auto [head, tail] = aroundName(function.Uniquefunname, function.Funname);
  // Without a document return type, the head stands in. "static inline int " keeps "int" and
  // records "static" and "inline" as annotations.
  const std::string& returnText = function.Returntype.empty() ? head : function.Returntype;
  prototype.returnType = joinTokens(removeAnnotations(tokenise(returnText), macros, true, prototype.annotations));
  // The head can hold annotations that the type reference left out (a deprecation before the type).
  if (!function.Returntype.empty()) {
    std::vector<std::string> headAnnotations;
    removeAnnotations(tokenise(head), macros, true, headAnnotations);
    for (std::string& annotation : headAnnotations) {
      // Only annotations not yet recorded are added, so a macro found in both the type and the
      // head appears once.
      if (std::find(prototype.annotations.begin(), prototype.annotations.end(), annotation) ==
          prototype.annotations.end()) {
        prototype.annotations.push_back(std::move(annotation));
      }
    }
  }
  std::vector<std::string> qualifiers;
  // Only method qualifiers survive from the tail: " const noexcept(true)" gives "const noexcept".
  for (const std::string& token : removeAnnotations(tokenise(tail), macros, true, prototype.annotations)) {
    if (token == "const" || token == "volatile" || token == "noexcept" || token == "&" || token == "&&") {
      qualifiers.push_back(token);
    }
  }
  prototype.qualifiers = joinTokens(qualifiers);
  const std::vector<std::string> args =
      removeAnnotations(tokenise(function.Args), macros, false, prototype.annotations);
  // An empty list and "(void)" both give no parameters.
  if (args.empty() || (args.size() == 1 && args.front() == "void")) {
    return prototype;
  }
  // Each top-level parameter loses its name and default: "const char * s, int n = 0" gives "const
  // char*" and "int".
  for (const std::vector<std::string>& parameter : splitParameters(args)) {
    prototype.parameters.push_back(joinTokens(withoutName(parameter)));
  }
  return prototype;
}

bool isDeprecated(const Prototype& prototype) {
  // The test matches either case as a substring, so "ZSTD_DEPRECATED" and an attribute stored as
  // "deprecated" both count.
  return std::any_of(prototype.annotations.begin(), prototype.annotations.end(), [](const std::string& annotation) {
    return annotation.find("deprecated") != std::string::npos || annotation.find("DEPRECATED") != std::string::npos;
  });
}

std::string staticVisibility(const Prototype& prototype) {
  for (const std::string& annotation : prototype.annotations) {
    // A lowercase "static" storage word never matches, because the annotation must be a capital
    // name; the first match wins.
    if (isCapitalName(annotation) && annotation.find("STATIC") != std::string::npos) {
      return annotation;
    }
  }
  return "";
}

std::string visibility(const Prototype& prototype) {
  for (const std::string& annotation : prototype.annotations) {
    // A name such as LZ4LIB_STATIC_API also ends in "_API", so it can be both the visibility and
    // the static visibility.
    if (isCapitalName(annotation) && (annotation.ends_with("_API") || annotation.ends_with("EXTERN"))) {
      return annotation;
    }
  }
  return "";
}

std::string parameterText(const Prototype& prototype) {
  std::string text;
  for (const std::string& parameter : prototype.parameters) {
    // Parameters are joined with a bare comma. No parameters give an empty text, the same for "()"
    // and "(void)".
    text += (text.empty() ? "" : ",") + parameter;
  }
  return text;
}
