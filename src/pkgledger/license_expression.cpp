#include "pkgledger/license_expression.h"

#include <algorithm>
#include <vector>

#include "platform/text.h"

namespace {

// DEP-5 names that are no SPDX identifier but stand for exactly one listed
// expression, by the DEP-5 table or because the licence has one version only.
struct Alias {
  std::string_view dep5;  // lower case
  std::string_view spdx;
  bool compound;
};
constexpr Alias kAliases[] = {
    {"expat", "MIT", false},
    {"cc0", "CC0-1.0", false},
    {"boost", "BSL-1.0", false},
    // Debian's /usr/share/common-licenses/Artistic is the Artistic licence that
    // comes with Perl.
    {"artistic", "Artistic-1.0-Perl", false},
    // DEP-5: "Perl: use GPL-1+ or Artistic-1 instead", with Perl's Artistic text.
    {"perl", "Artistic-1.0-Perl OR GPL-1.0-or-later", true},
};

// DEP-5 family names that SPDX spells differently, before their version.
struct FamilyAlias {
  std::string_view dep5;  // lower case
  std::string_view spdx;
};
constexpr FamilyAlias kFamilyAliases[] = {{"zope", "ZPL"}, {"boost", "BSL"}};

// Exceptions versioned after the GPL they accompany: Autoconf-exception-3.0
// goes with GPL-3, GCC-exception-2.0 with GPL-2.
constexpr std::string_view kVersionedByLicense[] = {"autoconf", "gcc"};

constexpr std::string_view kBlanks = " \t\r\n";

enum class TokenKind { Word, And, Or, With, Comma };

struct Token {
  TokenKind kind;
  std::string text;
};

// Splits at runs of blanks. A comma counts only at the end of a word, so "MIT, or" gives Word,
// Comma, Or, while "MIT,or" stays one word. Operator words match in any case, and a lone "," gives
// just a Comma token.
std::vector<Token> tokenize(std::string_view name) {
  std::vector<Token> tokens;
  std::size_t pos = 0;
  while ((pos = name.find_first_not_of(kBlanks, pos)) != std::string_view::npos) {
    const std::size_t end = std::min(name.find_first_of(kBlanks, pos), name.size());
    std::string word(name.substr(pos, end - pos));
    pos = end;
    const bool comma = word.ends_with(',');
    if (comma) {
      word.pop_back();
    }
    if (!word.empty()) {
      const std::string lower = platform::lowerAscii(word);
      const TokenKind kind = lower == "and"    ? TokenKind::And
                             : lower == "or"   ? TokenKind::Or
                             : lower == "with" ? TokenKind::With
                                               : TokenKind::Word;
      tokens.push_back({kind, std::move(word)});
    }
    if (comma) {
      tokens.push_back({TokenKind::Comma, ","});
    }
  }
  return tokens;
}

// One licence of the name, with the exception that it names.
struct Term {
  std::string licence;
  std::string withWord;                // "with" as written, empty without exception
  std::vector<std::string> exception;  // its words
};

// Terms joined by operators of DEP-5 precedence (and before or, as in SPDX).
struct Group {
  std::vector<Term> terms;
  std::vector<TokenKind> operators;
};

// Groups joined by ", and" / ", or", which DEP-5 binds last.
struct Parsed {
  std::vector<Group> groups;
  std::vector<TokenKind> operators;
};

bool isOperator(const Token& token) { return token.kind == TokenKind::And || token.kind == TokenKind::Or; }

class Parser {
public:
  explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

  // Groups may be separated only by a comma directly followed by and/or. "A, B", a trailing comma
  // or a dangling operator makes parse return nullopt.
  std::optional<Parsed> parse() {
    Parsed parsed;
    while (true) {
      auto group = parseGroup();
      if (!group) {
        return std::nullopt;
      }
      parsed.groups.push_back(std::move(*group));
      if (atEnd()) {
        return parsed;
      }
      if (m_tokens[m_pos].kind != TokenKind::Comma || m_pos + 1 >= m_tokens.size() ||
          !isOperator(m_tokens[m_pos + 1])) {
        return std::nullopt;
      }
      parsed.operators.push_back(m_tokens[m_pos + 1].kind);
      m_pos += 2;
    }
  }

private:
  bool atEnd() const { return m_pos >= m_tokens.size(); }

  std::optional<Group> parseGroup() {
    Group group;
    while (true) {
      auto term = parseTerm();
      if (!term) {
        return std::nullopt;
      }
      group.terms.push_back(std::move(*term));
      if (atEnd() || !isOperator(m_tokens[m_pos])) {
        return group;
      }
      group.operators.push_back(m_tokens[m_pos++].kind);
    }
  }

  // A term must start with a Word. After with, every following Word belongs to the exception until
  // an operator, a comma or the end, so "GPL-2+ with Font exception or MIT" takes {Font,
  // exception}. An empty exception or a second with fails the parse.
  std::optional<Term> parseTerm() {
    if (atEnd() || m_tokens[m_pos].kind != TokenKind::Word) {
      return std::nullopt;
    }
    Term term{m_tokens[m_pos++].text, {}, {}};
    if (atEnd() || m_tokens[m_pos].kind != TokenKind::With) {
      return term;
    }
    term.withWord = m_tokens[m_pos++].text;
    while (!atEnd() && m_tokens[m_pos].kind == TokenKind::Word) {
      term.exception.push_back(m_tokens[m_pos++].text);
    }
    if (term.exception.empty() || (!atEnd() && m_tokens[m_pos].kind == TokenKind::With)) {
      return std::nullopt;
    }
    return term;
  }

  std::vector<Token> m_tokens;
  std::size_t m_pos = 0;
};

// A licence identifier the list holds, with its "+" operator, or an alias.
struct Licence {
  std::string expression;
  bool compound = false;
};

bool isVersion(std::string_view text) {
  // 2, 2.1, 1.3c: digits and dots, one lower-case letter at the end at most.
  if (!text.empty() && text.back() >= 'a' && text.back() <= 'z') {
    text.remove_suffix(1);
  }
  if (text.empty() || text.front() == '.' || text.back() == '.') {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The look at text[i - 1] rejects doubled dots. It is never reached at i = 0, because a
    // leading dot was already refused.
    if (!(c >= '0' && c <= '9') && !(c == '.' && text[i - 1] != '.')) {
      return false;
    }
  }
  return true;
}

// Returns the digits right after the first dash that is followed by a digit: "GPL-3.0-or-later"
// gives "3" and "LGPL-2.1-only" gives "2". An identifier with none gives empty, which makes
// mapException give up on versioned exceptions.
std::string majorVersion(std::string_view id) {
  for (std::size_t dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
    std::size_t end = dash + 1;
    while (end < id.size() && id[end] >= '0' && id[end] <= '9') {
      ++end;
    }
    if (end > dash + 1) {
      return std::string(id.substr(dash + 1, end - dash - 1));
    }
  }
  return "";
}

std::optional<Licence> aliasOf(std::string_view lower, const SpdxLicenseList& list) {
  for (const Alias& alias : kAliases) {
    if (alias.dep5 != lower) {
      continue;
    }
    // The alias counts only when the installed list holds all its identifiers.
    for (const std::string& id : platform::splitAt(alias.spdx, " OR ")) {
      if (!list.license(id)) {
        return std::nullopt;
      }
    }
    return Licence{std::string(alias.spdx), alias.compound};
  }
  return std::nullopt;
}

// Splits base at its last dash into family and version. It tries the version as written and then,
// for a digits-only version, its ".0" form. For each it prefers the -or-later or -only identifier,
// then the bare one, adding "+" for or-later. So "GPL-2+" reaches GPL-2.0-or-later when the list
// holds it.
std::optional<std::string> versionedLicence(std::string_view base, bool orLater, const SpdxLicenseList& list) {
  const std::size_t dash = base.rfind('-');
  if (dash == std::string_view::npos || dash == 0 || !isVersion(base.substr(dash + 1))) {
    return std::nullopt;
  }
  std::string family(base.substr(0, dash));
  const std::string version(base.substr(dash + 1));
  std::vector<std::string> versions{version};
  if (version.find_first_not_of("0123456789") == std::string::npos) {
    versions.push_back(version + ".0");  // GPL-2 is GPL-2.0
  }
  const std::string lowerFamily = platform::lowerAscii(family);
  // Here the no-invariants suffix follows the version: "GFDL-NIV-1.3+" looks up
  // GFDL-1.3-no-invariants-or-later. There is no bare fallback.
  if (lowerFamily == "gfdl-niv") {
    for (const std::string& v : versions) {
      if (auto id = list.license("GFDL-" + v + (orLater ? "-no-invariants-or-later" : "-no-invariants-only"))) {
        return id;
      }
    }
    return std::nullopt;
  }
  for (const FamilyAlias& alias : kFamilyAliases) {
    if (alias.dep5 == lowerFamily) {
      family = alias.spdx;
    }
  }
  for (const std::string& v : versions) {
    const std::string stem = family + "-" + v;
    if (auto id = list.license(stem + (orLater ? "-or-later" : "-only"))) {
      return id;
    }
    if (auto id = list.license(stem)) {
      return orLater ? *id + "+" : *id;
    }
  }
  return std::nullopt;
}

// Tries, in order, a DEP-5 alias (only for a word without "+"), a versioned family lookup, and
// then the word itself as a current or deprecated identifier. An empty base or a doubled "++" is
// rejected.
std::optional<Licence> mapLicence(std::string_view word, const SpdxLicenseList& list) {
  std::string_view base = word;
  const bool orLater = base.ends_with('+');
  if (orLater) {
    base.remove_suffix(1);
  }
  if (base.empty() || base.ends_with('+')) {
    return std::nullopt;
  }
  if (!orLater) {
    if (auto alias = aliasOf(platform::lowerAscii(base), list)) {
      return alias;
    }
  }
  if (auto id = versionedLicence(base, orLater, list)) {
    return Licence{*id, false};
  }
  // A deprecated identifier is still one of the list's, and the only one for
  // names such as BSD-2-Clause-NetBSD.
  auto id = list.license(base);
  if (!id) {
    id = list.deprecatedLicense(base);
  }
  // "GPL-2.0-only+" names no licence.
  if (!id || (orLater && (id->ends_with("-only") || id->ends_with("-or-later")))) {
    return std::nullopt;
  }
  return Licence{orLater ? *id + "+" : *id, false};
}

// Tries, in order: the words joined with dashes; for a name ending in "exception", the stem,
// stem-exception, and for a versioned stem such as "Bison-2.2", Bison-exception-2.2; then the only
// listed stem-exception-version, if there is just one; and finally, for autoconf and gcc, the
// version whose major matches the licence's.
std::optional<std::string> mapException(const std::vector<std::string>& words, const std::string& licence,
                                        const SpdxLicenseList& list) {
  const std::string joined = platform::join(words, "-");
  if (auto id = list.exception(joined)) {
    return id;
  }
  // "Font exception": the words before the closing "exception".
  if (words.size() < 2 || platform::lowerAscii(words.back()) != "exception") {
    return std::nullopt;
  }
  const std::string stem = platform::join(std::vector<std::string>(words.begin(), words.end() - 1), "-");
  std::vector<std::string> candidates{stem, stem + "-exception"};
  // "Bison-2.2 exception" is the Bison exception of version 2.2.
  if (const std::size_t dash = stem.rfind('-'); dash != std::string::npos && isVersion(stem.substr(dash + 1))) {
    candidates.push_back(stem.substr(0, dash) + "-exception" + stem.substr(dash));
  }
  for (const std::string& candidate : candidates) {
    if (auto id = list.exception(candidate)) {
      return id;
    }
  }
  const std::string prefix = stem + "-exception-";
  const std::vector<std::string> versions = list.exceptionsStartingWith(prefix);
  // Several versions of a stem outside kVersionedByLicense give nothing.
  if (versions.size() == 1) {
    return versions.front();
  }
  const std::string lowerStem = platform::lowerAscii(stem);
  const std::string major = majorVersion(licence);
  if (major.empty() || std::find(std::begin(kVersionedByLicense), std::end(kVersionedByLicense), lowerStem) ==
                           std::end(kVersionedByLicense)) {
    return std::nullopt;
  }
  for (const std::string& id : versions) {
    // Matching major + "." means "3" cannot pick a version starting "30". For example, "Autoconf
    // exception" beside GPL-3.0-or-later picks Autoconf-exception-3.0 when it is listed.
    if (id.substr(prefix.size()).starts_with(major + ".")) {
      return id;
    }
  }
  return std::nullopt;
}

// Rebuilds the term with single spaces and without trailing commas, so spellings that differ only
// in blanks share one LicenseRef- text.
std::string termText(const Term& term) {
  std::string text = term.licence;
  if (!term.withWord.empty()) {
    text += " " + term.withWord + " " + platform::join(term.exception, " ");
  }
  return text;
}

// Falls back to a LicenseRef- for the whole term, exception included, in three cases: the licence
// is unknown, the exception cannot be mapped, or a compound alias carries an exception, since WITH
// applies to a single licence only. complete is then false.
MappedLicense mapTerm(const Term& term, const SpdxLicenseList& list, LicenseRefs& refs) {
  const auto licence = mapLicence(term.licence, list);
  if (licence && term.exception.empty()) {
    return {licence->expression, true, licence->compound};
  }
  if (licence && !licence->compound) {
    if (auto exception = mapException(term.exception, licence->expression, list)) {
      return {licence->expression + " WITH " + *exception, true, false};
    }
  }
  return {refs.idFor(termText(term)), false, false};
}

const char* operatorText(TokenKind kind) { return kind == TokenKind::And ? " AND " : " OR "; }

// Joins parts with the operators between them; a compound part gets
// parentheses once it stands beside another.
MappedLicense joinParts(const std::vector<MappedLicense>& parts, const std::vector<TokenKind>& operators) {
  if (parts.size() == 1) {
    return parts.front();
  }
  // A result of several parts is itself always compound, so a multi-term group gets parentheses
  // beside another group. For example, "GPL-2+ or MIT, and Zlib" gives "(GPL-2.0-or-later OR MIT)
  // AND Zlib" when the list holds these. complete stays true only if every part was.
  MappedLicense joined{"", true, true};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      joined.expression += operatorText(operators[i - 1]);
    }
    joined.expression += parts[i].compound ? "(" + parts[i].expression + ")" : parts[i].expression;
    joined.complete = joined.complete && parts[i].complete;
  }
  return joined;
}

}  // namespace

std::string_view licenseNameText(std::string_view name) { return platform::trimCharacters(name, kBlanks); }

std::optional<MappedLicense> mapLicenseName(std::string_view name, const SpdxLicenseList& list, LicenseRefs& refs) {
  const std::string_view text = licenseNameText(name);
  if (text.empty()) {
    return std::nullopt;
  }
  const auto parsed = Parser(tokenize(text)).parse();
  if (!parsed) {
    // An unparseable name is kept whole, as its trimmed text.
    return MappedLicense{refs.idFor(text), false, false};
  }
  std::vector<MappedLicense> groups;
  for (const Group& group : parsed->groups) {
    std::vector<MappedLicense> terms;
    for (const Term& term : group.terms) {
      terms.push_back(mapTerm(term, list, refs));
    }
    groups.push_back(joinParts(terms, group.operators));
  }
  return joinParts(groups, parsed->operators);
}
