#include "surfscan/host_view.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <utility>

#include "platform/contained_file.h"
#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "platform/text.h"
#include "surfscan/api_generate.h"

namespace {

// The replacement recorded for a function-like macro: it only counts as defined.
const char* const kFunctionLike = "\x01";

// A header larger than this is left as it is.
constexpr std::size_t kHeaderLimit = 64 * 1024 * 1024;

// Nested replacements looked through at most this deep (a macro may name itself).
constexpr int kDepthLimit = 16;

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A name the compiler reserves for itself, or an old platform name: defined
// on the host only when the host compiler defines it.
bool isHostDecided(const std::string& name) {
  if (name == "__cplusplus") {
    return false;  // headers are read as C and as C++ alike
  }
  if (name.size() >= 2 && name[0] == '_' &&
      (name[1] == '_' || std::isupper(static_cast<unsigned char>(name[1])) != 0)) {
    return true;
  }
  return name == "WIN32" || name == "WIN64" || name == "WINNT" || name == "MSDOS" || name == "OS2" ||
         name == "macintosh" || name == "VMS" || name == "AMIGA" || name == "unix" || name == "linux";
}

using Value = std::optional<long long>;  // nothing: not known before the user compiles

std::vector<std::string> expressionTokens(std::string_view text) {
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
      break;
    } else if (isWordChar(c)) {
      const std::size_t start = at;
      while (at < text.size() && isWordChar(text[at])) {
        ++at;
      }
      tokens.emplace_back(text.substr(start, at - start));
    } else if (c == '\'') {
      const std::size_t end = text.find('\'', at + 1);
      at = end == std::string_view::npos ? text.size() : end + 1;
      tokens.emplace_back("'");
    } else {
      static const char* const kPairs[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
      std::string token(1, c);
      for (const char* pair : kPairs) {
        if (text.substr(at, 2) == pair) {
          token = pair;
        }
      }
      tokens.push_back(token);
      at += token.size();
    }
  }
  return tokens;
}

// Evaluates a #if condition with three outcomes: true, false, or unknown
// where it depends on a macro only the user decides.
class Condition {
public:
  Condition(std::vector<std::string> tokens, const std::map<std::string, std::string>& macros,
            const std::set<std::string>& undefined, int depth)
      : m_tokens(std::move(tokens)), m_macros(macros), m_undefined(undefined), m_depth(depth) {}

  Value evaluate() {
    const Value value = ternary();
    return m_at == m_tokens.size() ? value : std::nullopt;
  }

private:
  const std::string& peek() const {
    static const std::string kEnd;
    return m_at < m_tokens.size() ? m_tokens[m_at] : kEnd;
  }

  Value ternary() {
    const Value condition = binary(1);
    if (peek() != "?") {
      return condition;
    }
    ++m_at;
    const Value whenTrue = ternary();
    if (peek() != ":") {
      return std::nullopt;
    }
    ++m_at;
    const Value whenFalse = ternary();
    if (!condition) {
      return whenTrue == whenFalse ? whenTrue : std::nullopt;
    }
    return *condition != 0 ? whenTrue : whenFalse;
  }

  static int precedence(const std::string& op) {
    static const std::map<std::string, int> kPrecedence = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
        {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
    const auto found = kPrecedence.find(op);
    return found == kPrecedence.end() ? 0 : found->second;
  }

  static Value apply(const std::string& op, Value left, Value right) {
    if (op == "&&") {
      if ((left && *left == 0) || (right && *right == 0)) {
        return 0;
      }
      return left && right ? Value(1) : std::nullopt;
    }
    if (op == "||") {
      if ((left && *left != 0) || (right && *right != 0)) {
        return 1;
      }
      return left && right ? Value(0) : std::nullopt;
    }
    if (!left || !right) {
      return std::nullopt;
    }
    const long long a = *left;
    const long long b = *right;
    if ((op == "/" || op == "%") && b == 0) {
      return std::nullopt;
    }
    if ((op == "<<" || op == ">>") && (b < 0 || b > 62)) {
      return std::nullopt;
    }
    static const std::map<std::string, long long (*)(long long, long long)> kOperations = {
        {"|", [](long long x, long long y) { return x | y; }},
        {"^", [](long long x, long long y) { return x ^ y; }},
        {"&", [](long long x, long long y) { return x & y; }},
        {"==", [](long long x, long long y) { return static_cast<long long>(x == y); }},
        {"!=", [](long long x, long long y) { return static_cast<long long>(x != y); }},
        {"<", [](long long x, long long y) { return static_cast<long long>(x < y); }},
        {">", [](long long x, long long y) { return static_cast<long long>(x > y); }},
        {"<=", [](long long x, long long y) { return static_cast<long long>(x <= y); }},
        {">=", [](long long x, long long y) { return static_cast<long long>(x >= y); }},
        {"<<", [](long long x, long long y) { return x << y; }},
        {">>", [](long long x, long long y) { return x >> y; }},
        {"+", [](long long x, long long y) { return x + y; }},
        {"-", [](long long x, long long y) { return x - y; }},
        {"*", [](long long x, long long y) { return x * y; }},
        {"/", [](long long x, long long y) { return x / y; }},
        {"%", [](long long x, long long y) { return x % y; }},
    };
    return kOperations.at(op)(a, b);
  }

  Value binary(int minimum) {
    Value left = unary();
    for (int level = precedence(peek()); level >= minimum && level > 0; level = precedence(peek())) {
      const std::string op = m_tokens[m_at++];
      const Value right = binary(level + 1);
      left = apply(op, left, right);
    }
    return left;
  }

  Value unary() {
    const std::string& token = peek();
    if (token == "!" || token == "-" || token == "~" || token == "+") {
      const std::string op = token;
      ++m_at;
      const Value value = unary();
      if (!value) {
        return std::nullopt;
      }
      return op == "!" ? static_cast<long long>(*value == 0) : op == "-" ? -*value : op == "~" ? ~*value : *value;
    }
    return primary();
  }

  Value primary() {
    if (m_at >= m_tokens.size()) {
      return std::nullopt;
    }
    const std::string token = m_tokens[m_at++];
    if (token == "(") {
      const Value value = ternary();
      if (peek() == ")") {
        ++m_at;
      }
      return value;
    }
    if (token == "defined") {
      const bool parenthesised = peek() == "(";
      m_at += parenthesised ? 1 : 0;
      const std::string name = m_at < m_tokens.size() ? m_tokens[m_at++] : "";
      if (parenthesised && peek() == ")") {
        ++m_at;
      }
      if (m_macros.contains(name)) {
        return 1;
      }
      return isUndefined(name) ? Value(0) : std::nullopt;
    }
    if (std::isdigit(static_cast<unsigned char>(token.front())) != 0) {
      std::string digits = token;
      while (!digits.empty() && (std::toupper(static_cast<unsigned char>(digits.back())) == 'U' ||
                                 std::toupper(static_cast<unsigned char>(digits.back())) == 'L')) {
        digits.pop_back();
      }
      char* end = nullptr;
      const long long value = std::strtoll(digits.c_str(), &end, 0);
      return end != nullptr && *end == '\0' ? Value(value) : std::nullopt;
    }
    if (!isWordChar(token.front())) {
      return std::nullopt;
    }
    // A function-like macro or operator (__has_attribute(x)): only the user's compiler knows.
    if (peek() == "(") {
      int depth = 0;
      for (; m_at < m_tokens.size(); ++m_at) {
        depth += m_tokens[m_at] == "(" ? 1 : m_tokens[m_at] == ")" ? -1 : 0;
        if (depth == 0) {
          ++m_at;
          break;
        }
      }
      return std::nullopt;
    }
    const auto macro = m_macros.find(token);
    if (macro == m_macros.end()) {
      return isUndefined(token) ? Value(0) : std::nullopt;
    }
    if (macro->second == kFunctionLike || macro->second.empty() || m_depth >= kDepthLimit) {
      return std::nullopt;
    }
    return Condition(expressionTokens(macro->second), m_macros, m_undefined, m_depth + 1).evaluate();
  }

  bool isUndefined(const std::string& name) const { return isHostDecided(name) || m_undefined.contains(name); }

  std::vector<std::string> m_tokens;
  const std::map<std::string, std::string>& m_macros;
  const std::set<std::string>& m_undefined;
  int m_depth;
  std::size_t m_at = 0;
};

enum class Branch { False, True, Unknown };

Branch branchOf(Value value) {
  if (!value) {
    return Branch::Unknown;
  }
  return *value != 0 ? Branch::True : Branch::False;
}

// One #if ... #endif being read.
struct Frame {
  bool enclosedByFalse;
  Branch branch;
  Branch taken;  // whether an earlier branch of the group was taken
  bool opened;   // whether the host view shows an #if for it yet
};

// One preprocessing directive: its keyword and the rest, continuation lines joined.
struct Directive {
  std::string keyword;
  std::string rest;
};

// One physical line of a header as walkBranches reads it.
struct HostLine {
  const std::string& text;
  std::string view;            // the line as the host view shows it
  bool kept;                   // false inside a branch false on the host
  const Directive* directive;  // on the first line of a directive only
  bool continuesDirective;     // a directive's continuation line
};

std::optional<Directive> directiveOf(const std::string& logicalLine) {
  std::size_t at = logicalLine.find_first_not_of(" \t");
  if (at == std::string::npos || logicalLine[at] != '#') {
    return std::nullopt;
  }
  at = logicalLine.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos) {
    return Directive{};
  }
  std::size_t end = at;
  while (end < logicalLine.size() && isWordChar(logicalLine[end])) {
    ++end;
  }
  return Directive{logicalLine.substr(at, end - at), logicalLine.substr(end)};
}

// The name and replacement of a #define's rest; a function-like macro gets kFunctionLike.
std::pair<std::string, std::string> definitionOf(const std::string& rest) {
  std::size_t at = rest.find_first_not_of(" \t");
  if (at == std::string::npos) {
    return {};
  }
  std::size_t end = at;
  while (end < rest.size() && isWordChar(rest[end])) {
    ++end;
  }
  std::string name = rest.substr(at, end - at);
  if (end < rest.size() && rest[end] == '(') {
    return {std::move(name), kFunctionLike};
  }
  return {std::move(name), platform::trimBlanks(rest.substr(end))};
}

std::string firstWord(const std::string& text) {
  const std::vector<std::string> tokens = expressionTokens(text);
  return tokens.empty() ? "" : tokens.front();
}

// Reads a header line by line through its conditional groups. visit gets each
// physical line (HostLine) and the macros known at that line. A group that
// the host decides whole loses its directives, so that a branch true on the
// host reads as plain lines (the tag generator follows one branch only inside
// an unfinished declaration); a group with a branch the user decides keeps
// the directives of its undecided branches, the first of them shown as its
// #if, and its #endif, so every group stays balanced.
template <typename Visit>
void walkBranches(const std::string& text, const std::map<std::string, std::string>& macros,
                  const std::set<std::string>& undefined, Visit visit) {
  const std::vector<std::string> lines = platform::splitAt(text, '\n');
  std::map<std::string, std::string> known = macros;
  std::vector<Frame> frames;
  const auto inFalse = [&frames] {
    return !frames.empty() && (frames.back().enclosedByFalse || frames.back().branch == Branch::False);
  };
  // Only a branch the user decides keeps its directive.
  const auto showsBranch = [](const Frame& frame) { return !frame.enclosedByFalse && frame.branch == Branch::Unknown; };
  for (std::size_t at = 0; at < lines.size(); ++at) {
    // A directive continues over lines that end in a backslash.
    std::string logical = lines[at];
    std::size_t last = at;
    const std::optional<Directive> probe = directiveOf(logical);
    while (probe && !logical.empty() && logical.back() == '\\' && last + 1 < lines.size()) {
      logical.pop_back();
      logical += " " + lines[++last];
    }
    const std::optional<Directive> directive = directiveOf(logical);
    const bool wasFalse = inFalse();
    bool shown = !wasFalse;
    std::string rewritten;  // an #elif that opens the group in the host view
    if (directive) {
      const std::string& keyword = directive->keyword;
      if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
        Value value;
        if (keyword == "if") {
          value = Condition(expressionTokens(directive->rest), known, undefined, 0).evaluate();
        } else {
          value = Condition({"defined", firstWord(directive->rest)}, known, undefined, 0).evaluate();
          if (keyword == "ifndef" && value) {
            value = *value == 0 ? 1 : 0;
          }
        }
        frames.push_back({wasFalse, branchOf(value), branchOf(value), false});
        shown = showsBranch(frames.back());
        frames.back().opened = shown;
      } else if ((keyword == "elif" || keyword == "else") && !frames.empty()) {
        Frame& frame = frames.back();
        if (keyword == "elif") {
          const Branch value = branchOf(Condition(expressionTokens(directive->rest), known, undefined, 0).evaluate());
          if (frame.taken == Branch::True) {
            frame.branch = Branch::False;
          } else if (frame.taken == Branch::Unknown) {
            // Reached only when no earlier branch was taken: a true one ends the group.
            frame.branch = value == Branch::False ? Branch::False : Branch::Unknown;
            if (value == Branch::True) {
              frame.taken = Branch::True;
            }
          } else {
            frame.branch = value;
            frame.taken = value;
          }
        } else {
          frame.branch = frame.taken == Branch::True    ? Branch::False
                         : frame.taken == Branch::False ? Branch::True
                                                        : Branch::Unknown;
        }
        shown = showsBranch(frame);
        if (shown && !frame.opened) {
          rewritten = "#if" + directive->rest;
          frame.opened = true;
        }
      } else if (keyword == "endif" && !frames.empty()) {
        shown = frames.back().opened;
        frames.pop_back();
      } else if (keyword == "define" && !wasFalse) {
        auto [name, replacement] = definitionOf(directive->rest);
        if (!name.empty()) {
          known[name] = replacement;
        }
      } else if (keyword == "undef" && !wasFalse) {
        known.erase(firstWord(directive->rest));
      }
    }
    for (std::size_t line = at; line <= last; ++line) {
      std::string view;
      if (!rewritten.empty()) {
        view = line == at ? rewritten : "";
      } else if (shown) {
        view = lines[line];
      }
      visit(HostLine{lines[line], std::move(view), !wasFalse, line == at && directive ? &*directive : nullptr,
                     line != at},
            known);
    }
    at = last;
  }
}

// The names a conditional directive asks to be undefined: "#ifndef X",
// "#if defined(A) && !defined(X)".
std::set<std::string> negatedTests(const Directive& directive) {
  if (directive.keyword == "ifndef") {
    return {firstWord(directive.rest)};
  }
  std::set<std::string> names;
  if (directive.keyword != "if" && directive.keyword != "elif") {
    return names;
  }
  const std::vector<std::string> tokens = expressionTokens(directive.rest);
  for (std::size_t at = 0; at + 2 < tokens.size(); ++at) {
    if (tokens[at] == "!" && tokens[at + 1] == "defined") {
      const std::size_t name = tokens[at + 2] == "(" ? at + 3 : at + 2;
      if (name < tokens.size()) {
        names.insert(tokens[name]);
      }
    }
  }
  return names;
}

std::map<std::string, std::string> combined(const HostMacros& macros) {
  std::map<std::string, std::string> all = macros.installed;
  for (const auto& [name, replacement] : macros.predefined) {
    all.insert_or_assign(name, replacement);
  }
  return all;
}

// The fields a macro supplies, nested field macros expanded: empty when its
// replacement declares none.
std::string fieldReplacement(const std::string& name, const std::map<std::string, std::string>& macros, int depth) {
  const auto macro = macros.find(name);
  if (macro == macros.end() || macro->second == kFunctionLike || macro->second.find(';') == std::string::npos ||
      depth >= kDepthLimit) {
    return "";
  }
  std::string expanded;
  for (const std::string& piece : platform::splitAt(macro->second, ';')) {
    const std::string trimmed = platform::trimBlanks(piece);
    const std::string nested =
        trimmed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                std::string::npos
            ? fieldReplacement(trimmed, macros, depth + 1)
            : "";
    if (!nested.empty()) {
      expanded += nested + " ";
    } else if (!trimmed.empty()) {
      expanded += trimmed + "; ";
    }
  }
  return platform::trimBlanks(expanded);
}

// The text with every string literal emptied: a deprecation message joined
// to its declaration would push the declaration past the part of the line
// the tag generator keeps.
std::string withEmptyStrings(const std::string& text) {
  std::string result;
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (inString && c == '\\') {
      ++at;
    } else if (c == '"') {
      inString = !inString;
      result += c;
    } else if (!inString) {
      result += c;
    }
  }
  return result;
}

// A capital function-like macro's call and nothing else: "ZSTD_DEPRECATED(\"...\")".
bool isAnnotationCall(const std::string& trimmed, const std::map<std::string, std::string>& known) {
  std::size_t end = 0;
  while (end < trimmed.size() && isWordChar(trimmed[end]) &&
         std::islower(static_cast<unsigned char>(trimmed[end])) == 0) {
    ++end;
  }
  const std::size_t open = trimmed.find_first_not_of(" \t", end);
  if (end == 0 || open == std::string::npos || trimmed[open] != '(' || trimmed.back() != ')') {
    return false;
  }
  const auto macro = known.find(trimmed.substr(0, end));
  return macro != known.end() && macro->second == kFunctionLike;
}

}  // namespace

std::optional<std::map<std::string, std::string>> hostPredefinedMacros() {
  platform::ProcessRequest request;
  request.argv = {"cpp", "-dM", "-x", "c", "/dev/null"};
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    return std::nullopt;
  }
  std::map<std::string, std::string> macros;
  for (const std::string& line : platform::splitLines(result.output, platform::LastPiece::DropIfEmpty)) {
    if (const std::optional<Directive> directive = directiveOf(line); directive && directive->keyword == "define") {
      auto [name, replacement] = definitionOf(directive->rest);
      macros[name] = replacement;
    }
  }
  // Operators the host compiler has, which "defined" tests for.
  for (const char* name : {"__has_attribute", "__has_builtin", "__has_include", "__has_include_next",
                           "__has_c_attribute", "__has_cpp_attribute"}) {
    macros[name] = kFunctionLike;
  }
  return macros;
}

HeaderMacros definedMacros(const std::string& text, const HostMacros& macros) {
  HeaderMacros found;
  // A #define of X inside "#ifndef X" or "#if ... !defined(X)" (at any depth):
  // an include guard, or a default the user may replace; neither decides
  // another header's branches, nor the header's own.
  std::vector<std::set<std::string>> negated;
  walkBranches(text, macros.predefined, {}, [&](const HostLine& hostLine, const auto&) {
    const std::string& line = hostLine.text;
    const Directive* directive = hostLine.directive;
    // configure's way of leaving a macro off: "/* #undef NAME */".
    if (const std::size_t undef = line.find("/* #undef "); undef != std::string::npos) {
      found.undefined.insert(firstWord(line.substr(undef + 10)));
    }
    if (!directive) {
      return;
    }
    const std::string& keyword = directive->keyword;
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
      negated.push_back(negatedTests(*directive));
    } else if (keyword == "elif" && !negated.empty()) {
      negated.back().merge(negatedTests(*directive));
    } else if (keyword == "endif" && !negated.empty()) {
      negated.pop_back();
    }
    if (keyword != "define") {
      return;
    }
    std::pair<std::string, std::string> definition = definitionOf(directive->rest);
    const std::string& name = definition.first;
    if (name.empty() || std::any_of(negated.begin(), negated.end(),
                                    [&name](const std::set<std::string>& names) { return names.contains(name); })) {
      return;
    }
    if (hostLine.kept) {
      found.defined[name] = std::move(definition.second);
    } else {
      found.undefined.insert(name);
    }
  });
  for (const auto& [name, replacement] : found.defined) {
    found.undefined.erase(name);
  }
  return found;
}

std::string hostView(const std::string& text, const HostMacros& macros) {
  std::vector<std::string> view;
  // A line holding only an annotation macro's call (a deprecation before a
  // declaration): moved, with the lines of the declaration before its name's
  // line, to the start of that line, where the tag generator sees it.
  std::optional<std::size_t> annotation;
  walkBranches(text, combined(macros), macros.undefined,
               [&](const HostLine& hostLine, const std::map<std::string, std::string>& known) {
                 const std::string& shown = hostLine.view;
                 const bool directive = hostLine.directive != nullptr || hostLine.continuesDirective;
                 const std::string trimmed = platform::trimBlanks(shown);
                 if (annotation) {
                   if (!directive && !trimmed.empty()) {
                     // "ZSTDLIB_API" alone, or a return type: the declaration goes on.
                     if (trimmed.find_first_of("(;{}") == std::string::npos) {
                       view.push_back(shown);
                       return;
                     }
                     std::string joined = withEmptyStrings(platform::trimBlanks(view[*annotation]));
                     view[*annotation].clear();
                     for (std::size_t part = *annotation + 1; part < view.size(); ++part) {
                       joined += " " + platform::trimBlanks(view[part]);
                       view[part].clear();
                     }
                     view.push_back(joined + " " + shown);
                     annotation.reset();
                     return;
                   }
                   annotation.reset();
                 }
                 if (!directive && isAnnotationCall(trimmed, known)) {
                   annotation = view.size();
                 } else if (!directive && !trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(), isWordChar)) {
                   if (std::string fields = fieldReplacement(trimmed, known, 0); !fields.empty()) {
                     view.push_back(std::move(fields));
                     return;
                   }
                 }
                 view.push_back(shown);
               });
  return platform::join(view, "\n");
}

void rewriteTreeForHost(const std::string& tree, const std::vector<std::string>& installedHeaders,
                        const std::map<std::string, std::string>& predefined) {
  std::vector<std::string> headers;
  for (const std::string& path : listHeaders(tree)) {
    struct stat status {};
    if (::lstat((tree + "/" + path).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      headers.push_back(path);
    }
  }
  HostMacros macros{predefined, {}, {}};
  for (const std::string& header : installedHeaders.empty() ? headers : installedHeaders) {
    if (const platform::Result<std::string> text = platform::readRegularFileInTree(tree, header, kHeaderLimit)) {
      HeaderMacros found = definedMacros(*text, macros);
      for (auto& [name, replacement] : found.defined) {
        macros.installed.insert_or_assign(name, std::move(replacement));
      }
      macros.undefined.merge(found.undefined);
    }
  }
  for (const auto& [name, replacement] : macros.installed) {
    macros.undefined.erase(name);
  }
  for (const std::string& header : headers) {
    const platform::Result<std::string> text = platform::readRegularFileInTree(tree, header, kHeaderLimit);
    if (!text) {
      continue;
    }
    if (const std::string view = hostView(*text, macros); view != *text) {
      (void)platform::writeFileAtomically(tree + "/" + header, view, 0644);
    }
  }
}
