#pragma once

#include <string>
#include <string_view>
#include <vector>

// Returns the terms of an SPDX licence expression's conjunction: "A AND (B OR
// C) AND (D AND E)" gives A, "B OR C", D and E. A choice (an OR outside
// parentheses) is one term, kept as written without its outer parentheses;
// blank text gives none.
[[nodiscard]] std::vector<std::string> conjunctionTerms(std::string_view expression);

// Appends the terms of expression to terms, each once.
void addDistinctTerms(std::string_view expression, std::vector<std::string>& terms);

// Returns a choice with its alternatives in byte order ("MIT OR Apache-2.0"
// gives "Apache-2.0 OR MIT"), so that two spellings of one choice compare
// equal; any other term unchanged.
[[nodiscard]] std::string sortedChoice(std::string_view term);

// Joins terms into one expression with AND, a choice in parentheses once it
// stands beside another term.
[[nodiscard]] std::string joinTerms(const std::vector<std::string>& terms);
