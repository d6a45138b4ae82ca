#include "pkgledger/license_terms.h"

#include <gtest/gtest.h>

namespace {

using Terms = std::vector<std::string>;

// AND groups inside parentheses flatten into the outer list, as "(MIT AND Zlib)" gives two terms
// in the fourth case; an empty or blank expression gives no terms at all.
TEST(ConjunctionTerms, SplitsTheConjunctionAndKeepsEachChoiceWhole) {
  const struct {
    std::string expression;
    Terms terms;
  } cases[] = {
      {"MIT", {"MIT"}},
      {"GPL-2.0-or-later AND MIT", {"GPL-2.0-or-later", "MIT"}},
      {"(Artistic-1.0-Perl OR GPL-1.0-or-later)", {"Artistic-1.0-Perl OR GPL-1.0-or-later"}},
      {"Apache-2.0 AND (Artistic-1.0-Perl OR GPL-1.0-or-later) AND (MIT AND Zlib)",
       {"Apache-2.0", "Artistic-1.0-Perl OR GPL-1.0-or-later", "MIT", "Zlib"}},
      // AND binds tighter than OR: the whole is one choice.
      {"MIT OR GPL-2.0-only AND Zlib", {"MIT OR GPL-2.0-only AND Zlib"}},
      {"(MIT OR Zlib) OR BSD-3-Clause", {"(MIT OR Zlib) OR BSD-3-Clause"}},
      {"GPL-2.0-or-later WITH Font-exception-2.0 AND LicenseRef-public-domain",
       {"GPL-2.0-or-later WITH Font-exception-2.0", "LicenseRef-public-domain"}},
      {"", {}},
      {" ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conjunctionTerms(c.expression), c.terms) << c.expression;
  }
}

// Terms are compared after splitting, so "(MIT OR Zlib)" and "MIT OR Zlib" count once and the
// repeated GPL-3.0-or-later adds nothing; a lone choice joins without parentheses and an empty
// list joins to "".
TEST(JoinTerms, KeepsEachTermOnceAndParenthesisesChoicesBesideOthers) {
  // coreutils' and bash's repeats: the same term through several names.
  Terms terms;
  for (const char* expression : {"GPL-3.0-or-later", "GPL-3.0-or-later AND GFDL-1.3-or-later", "GPL-3.0-or-later",
                                 "(MIT OR Zlib)", "MIT OR Zlib"}) {
    addDistinctTerms(expression, terms);
  }
  EXPECT_EQ(terms, (Terms{"GPL-3.0-or-later", "GFDL-1.3-or-later", "MIT OR Zlib"}));
  EXPECT_EQ(joinTerms(terms), "GPL-3.0-or-later AND GFDL-1.3-or-later AND (MIT OR Zlib)");
  EXPECT_EQ(joinTerms({"MIT OR Zlib"}), "MIT OR Zlib");
  EXPECT_EQ(joinTerms({}), "");
}

// Alternatives sort by their text, parentheses included, so the "(MIT AND ..." group leads and
// keeps its inner order; a term with no OR, such as a WITH term, is returned unchanged.
TEST(SortedChoice, OrdersTheAlternativesOfAChoiceOnly) {
  EXPECT_EQ(sortedChoice("MIT OR Apache-2.0"), "Apache-2.0 OR MIT");
  EXPECT_EQ(sortedChoice("Zlib OR (MIT AND BSD-3-Clause) OR GPL-2.0-only"),
            "(MIT AND BSD-3-Clause) OR GPL-2.0-only OR Zlib");
  EXPECT_EQ(sortedChoice("GPL-2.0-or-later WITH Font-exception-2.0"), "GPL-2.0-or-later WITH Font-exception-2.0");
}

}  // namespace
