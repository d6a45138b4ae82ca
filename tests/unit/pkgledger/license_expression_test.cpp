#include "pkgledger/license_expression.h"

#include <gtest/gtest.h>

namespace {

// The mapping is checked against the SPDX list as Debian installs it, the
// list the program reads at run time.
class MapLicenseName : public testing::Test {
protected:
  void SetUp() override {
    auto loaded = loadSpdxLicenseList();
    ASSERT_TRUE(loaded) << loaded.error().message;
    m_list.emplace(std::move(*loaded));
  }

  std::optional<SpdxLicenseList> m_list;
};

TEST_F(MapLicenseName, MapsEachDep5FormToAListedExpression) {
  const struct {
    std::string name;
    std::string expression;
  } cases[] = {
      // "+" forms and exact versions of the GNU licences.
      {"GPL-2+", "GPL-2.0-or-later"},
      {"GPL-2", "GPL-2.0-only"},
      {"GPL-2.0+", "GPL-2.0-or-later"},
      {"GPL-3.0", "GPL-3.0-only"},
      {"GPL-1+", "GPL-1.0-or-later"},
      {"LGPL-2.1+", "LGPL-2.1-or-later"},
      {"LGPL-2+", "LGPL-2.0-or-later"},
      {"LGPL-3", "LGPL-3.0-only"},
      {"AGPL-3+", "AGPL-3.0-or-later"},
      {"GFDL-1.2+", "GFDL-1.2-or-later"},
      {"GFDL-1.3", "GFDL-1.3-only"},
      {"GFDL-NIV-1.3+", "GFDL-1.3-no-invariants-or-later"},
      {"GPL-2.0-or-later", "GPL-2.0-or-later"},
      // Case variants take the list's spelling; a short version gains ".0".
      {"BSD-3-clause", "BSD-3-Clause"},
      {"bsd-2-clause", "BSD-2-Clause"},
      {"gpl-3+", "GPL-3.0-or-later"},
      {"mit", "MIT"},
      {"zlib", "Zlib"},
      {"ISC", "ISC"},
      {"Apache-2", "Apache-2.0"},
      {"CC-BY-SA-3.0", "CC-BY-SA-3.0"},
      {"cc-by-4", "CC-BY-4.0"},
      {"LPPL-1.3c", "LPPL-1.3c"},
      {"Python-2.0", "Python-2.0"},
      {"CC0-1.0", "CC0-1.0"},
      // A "+" without an -or-later identifier is SPDX's "+" operator.
      {"Apache-2.0+", "Apache-2.0+"},
      {"MPL-1.1+", "MPL-1.1+"},
      // DEP-5 aliases.
      {"Expat", "MIT"},
      {"expat", "MIT"},
      {"CC0", "CC0-1.0"},
      {"Zope-2.1", "ZPL-2.1"},
      {"Artistic", "Artistic-1.0-Perl"},
      {"Artistic-2.0", "Artistic-2.0"},
      {"Perl", "Artistic-1.0-Perl OR GPL-1.0-or-later"},
      // Operators: and before or, a comma closing a group, either case.
      {"GPL-2 or Artistic", "GPL-2.0-only OR Artistic-1.0-Perl"},
      {"GPL-1+ or Artistic", "GPL-1.0-or-later OR Artistic-1.0-Perl"},
      {"GPL-2+ and BSD-3-clause", "GPL-2.0-or-later AND BSD-3-Clause"},
      {"Apache-2.0 OR MIT", "Apache-2.0 OR MIT"},
      {"GPL-2+ or MIT and ISC", "GPL-2.0-or-later OR MIT AND ISC"},
      {"GPL-2+ or Artistic-2.0, and BSD-3-clause", "(GPL-2.0-or-later OR Artistic-2.0) AND BSD-3-Clause"},
      {"Perl and MIT", "(Artistic-1.0-Perl OR GPL-1.0-or-later) AND MIT"},
      // "with … exception" to WITH and the listed exception.
      {"GPL-2+ with Font exception", "GPL-2.0-or-later WITH Font-exception-2.0"},
      {"GPL-2 with Classpath exception", "GPL-2.0-only WITH Classpath-exception-2.0"},
      {"Apache-2.0 with LLVM exception", "Apache-2.0 WITH LLVM-exception"},
      {"GPL-3+ with Autoconf exception", "GPL-3.0-or-later WITH Autoconf-exception-3.0"},
      {"GPL-2+ with Autoconf exception", "GPL-2.0-or-later WITH Autoconf-exception-2.0"},
      {"GPL-3+ with GCC-exception-3.1", "GPL-3.0-or-later WITH GCC-exception-3.1"},
      {"GPL-3+ with Bison-2.2 exception", "GPL-3.0-or-later WITH Bison-exception-2.2"},
      // An identifier only the deprecated part of the list holds.
      {"BSD-2-clause-NetBSD", "BSD-2-Clause-NetBSD"},
      {"GPL-2+ WITH Font exception or MIT", "GPL-2.0-or-later WITH Font-exception-2.0 OR MIT"},
      // Blanks and a CRLF file's carriage return around the name.
      {"  GPL-2+\r", "GPL-2.0-or-later"},
  };
  for (const auto& c : cases) {
    LicenseRefs refs;
    const auto mapped = mapLicenseName(c.name, *m_list, refs);
    ASSERT_TRUE(mapped) << c.name;
    EXPECT_EQ(mapped->expression, c.expression) << c.name;
    EXPECT_TRUE(mapped->complete) << c.name;
    EXPECT_TRUE(refs.declared().empty()) << c.name;
  }
}

TEST_F(MapLicenseName, KeepsWhatItCannotMapAsLicenseRefsNeverAGuess) {
  const struct {
    std::string name;
    std::string expression;
    std::vector<std::string> declaredTexts;
  } cases[] = {
      // Debian-local names and versionless families stay as written.
      {"public-domain", "LicenseRef-public-domain", {"public-domain"}},
      {"GPL", "LicenseRef-GPL", {"GPL"}},
      {"BSD", "LicenseRef-BSD", {"BSD"}},
      {"LGPL", "LicenseRef-LGPL", {"LGPL"}},
      // No SPDX exception for OpenSSL: the whole licence with its exception.
      {"GPL-2+ with OpenSSL exception",
       "LicenseRef-GPL-2plus-with-OpenSSL-exception",
       {"GPL-2+ with OpenSSL exception"}},
      {"Perl with Font exception", "LicenseRef-Perl-with-Font-exception", {"Perl with Font exception"}},
      // A well-formed expression keeps the parts that map.
      {"GPL-2+ or Foo", "GPL-2.0-or-later OR LicenseRef-Foo", {"Foo"}},
      {"BSD or GPL, and MIT", "(LicenseRef-BSD OR LicenseRef-GPL) AND MIT", {"BSD", "GPL"}},
      // Nonsense is one LicenseRef of the whole text.
      {"GPL-2+ or", "LicenseRef-GPL-2plus-or", {"GPL-2+ or"}},
      {"or", "LicenseRef-or", {"or"}},
      {"GPL-2+ with", "LicenseRef-GPL-2plus-with", {"GPL-2+ with"}},
      {"MIT, BSD-3-clause", "LicenseRef-MIT-BSD-3-clause", {"MIT, BSD-3-clause"}},
      {"public domain", "LicenseRef-public-domain", {"public domain"}},
      {"GPL-2.0-only+", "LicenseRef-GPL-2.0-onlyplus", {"GPL-2.0-only+"}},
      {"GPL-2++", "LicenseRef-GPL-2plusplus", {"GPL-2++"}},
      {"Expat+", "LicenseRef-Expatplus", {"Expat+"}},
      {"GPL-2.x", "LicenseRef-GPL-2.x", {"GPL-2.x"}},
      {"\xc2\xa9", "LicenseRef-unnamed", {"\xc2\xa9"}},
  };
  for (const auto& c : cases) {
    LicenseRefs refs;
    const auto mapped = mapLicenseName(c.name, *m_list, refs);
    ASSERT_TRUE(mapped) << c.name;
    EXPECT_EQ(mapped->expression, c.expression) << c.name;
    EXPECT_FALSE(mapped->complete) << c.name;
    std::vector<std::string> texts;
    for (const ExtractedLicense& license : refs.declared()) {
      texts.push_back(license.text);
    }
    EXPECT_EQ(texts, c.declaredTexts) << c.name;
  }
}

TEST_F(MapLicenseName, GivesNothingForABlankName) {
  LicenseRefs refs;
  for (const char* name : {"", "   ", "\r", " \t"}) {
    EXPECT_FALSE(mapLicenseName(name, *m_list, refs)) << name;
  }
  EXPECT_TRUE(refs.declared().empty());
}

TEST(LicenseRefs, GivesOneIdentifierPerTextUniqueWithoutRegardToCase) {
  LicenseRefs refs;
  EXPECT_EQ(refs.idFor("public-domain"), "LicenseRef-public-domain");
  EXPECT_EQ(refs.idFor("public domain"), "LicenseRef-public-domain-2");
  EXPECT_EQ(refs.idFor("Public-Domain"), "LicenseRef-Public-Domain-3");
  EXPECT_EQ(refs.idFor("public-domain"), "LicenseRef-public-domain");
  ASSERT_EQ(refs.declared().size(), 3u);
  EXPECT_EQ(refs.declared()[1].text, "public domain");
}

}  // namespace
