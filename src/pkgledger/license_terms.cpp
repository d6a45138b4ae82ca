#include "pkgledger/license_terms.h"

#include <algorithm>

#include "platform/text.h"

namespace {

constexpr std::string_view kAnd = " AND ";
constexpr std::string_view kOr = " OR ";

// Returns the positions of operator op outside parentheses.
std::vector<std::size_t> topLevel(std::string_view expression, std::string_view op) {
  std::vector<std::size_t> positions;
  int depth = 0;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    if (expression[i] == '(') {
      ++depth;
    } else if (expression[i] == ')') {
      --depth;
    } else if (depth == 0 && expression.substr(i, op.size()) == op) {
      // The position is that of the operator's leading space, so position plus op.size() starts
      // the next operand.
      positions.push_back(i);
    }
  }
  return positions;
}

// Tells whether the parenthesis that opens expression closes at its end.
bool wrappedWhole(std::string_view expression) {
  if (expression.size() < 2 || expression.front() != '(' || expression.back() != ')') {
    return false;
  }
  int depth = 0;
  // The loop stops before the last character. If depth returns to zero earlier, as in "(A) AND
  // (B)", the first parenthesis closes inside, and the text is not wrapped whole.
  for (std::size_t i = 0; i + 1 < expression.size(); ++i) {
    depth += expression[i] == '(' ? 1 : expression[i] == ')' ? -1 : 0;
    if (depth == 0) {
      return false;
    }
  }
  return true;
}

void collect(std::string_view expression, std::vector<std::string>& terms) {
  expression = platform::trimCharacters(expression, " \t\r\n");
  // Unwraps repeatedly, so "((MIT))" becomes MIT.
  while (wrappedWhole(expression)) {
    expression = platform::trimCharacters(expression.substr(1, expression.size() - 2), " ");
  }
  if (expression.empty()) {
    return;
  }
  // AND binds tighter than OR: "A OR B AND C" is one choice.
  if (!topLevel(expression, kOr).empty()) {
    terms.emplace_back(expression);
    return;
  }
  std::size_t start = 0;
  for (const std::size_t position : topLevel(expression, kAnd)) {
    collect(expression.substr(start, position - start), terms);
    start = position + kAnd.size();
  }
  // start stays 0 only when there was no top-level AND, since trimmed text cannot hold an operator
  // at position 0. Recursing then would loop on the same text, so the text is one term.
  if (start == 0) {
    terms.emplace_back(expression);
    return;
  }
  collect(expression.substr(start), terms);
}

}  // namespace

std::vector<std::string> conjunctionTerms(std::string_view expression) {
  std::vector<std::string> terms;
  collect(expression, terms);
  return terms;
}

void addDistinctTerms(std::string_view expression, std::vector<std::string>& terms) {
  for (std::string& term : conjunctionTerms(expression)) {
    if (std::find(terms.begin(), terms.end(), term) == terms.end()) {
      terms.push_back(std::move(term));
    }
  }
}

std::string sortedChoice(std::string_view term) {
  const std::vector<std::size_t> operators = topLevel(term, kOr);
  if (operators.empty()) {
    return std::string(term);
  }
  std::vector<std::string> alternatives;
  std::size_t start = 0;
  for (const std::size_t position : operators) {
    alternatives.emplace_back(term.substr(start, position - start));
    start = position + kOr.size();
  }
  alternatives.emplace_back(term.substr(start));
  // Only top-level alternatives are sorted; a choice nested in parentheses keeps its order.
  std::sort(alternatives.begin(), alternatives.end());
  return platform::join(alternatives, kOr);
}

std::string joinTerms(const std::vector<std::string>& terms) {
  std::vector<std::string> parts;
  for (const std::string& term : terms) {
    // A lone term is never wrapped. A term joined by AND needs no parentheses beside other AND
    // terms.
    const bool wrap = terms.size() > 1 && !topLevel(term, kOr).empty();
    parts.push_back(wrap ? "(" + term + ")" : term);
  }
  return platform::join(parts, kAnd);
}
