#include "pkgledger/license_lines.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST(AppendLicenseNames, ReadsRealCopyrightLines) {
  const struct {
    std::string line;
    Names names;
  } cases[] = {
      {"License: GPL-2+", {"GPL-2+"}},
      {"License: LGPL-2.1+", {"LGPL-2.1+"}},
      {"License: [MIT],", {"MIT"}},
      {"License: 'BSD-3-clause'.", {"BSD-3-clause"}},
      {"License: GPL-2+ with OpenSSL exception", {"GPL-2+ with OpenSSL exception"}},
      {"License: ", {""}},
      {"License: \"Expat\"", {"Expat"}},
      // Blanks are not in the trim set; a CRLF line keeps its carriage return.
      {"License:  MIT ", {" MIT "}},
      {"License: MIT\r", {"MIT\r"}},
      // Only "License: " at the very first character counts.
      {" License: MIT", {}},
      {"license: MIT", {}},
      {"License:MIT", {}},
      {"License:", {}},
      {"Upstream-License: MIT", {}},
      {" On Debian systems, the full text is in /usr/share/common-licenses/Apache-2.0.", {"Apache-2.0"}},
      {" version 2 can be found in the file `/usr/share/common-licenses/GPL-2'.", {"GPL-2"}},
      // The file name ends at the first character that no such name holds.
      {"(see /usr/share/common-licenses/GPL-3)", {"GPL-3"}},
      {"the piece (/usr/share/common-licenses/GPL-3) stays", {"GPL-3"}},
      {"in \u2018/usr/share/common-licenses/GPL-2\u2019.", {"GPL-2"}},
      {"see `/usr/share/common-licenses/LGPL';", {"LGPL"}},
      {"see /usr/share/common-licenses/GPL-2\r", {"GPL-2"}},
      {"see /usr/share/common-licenses/LGPL-2.1.txt, too", {"LGPL-2.1.txt"}},
      {"see /usr/share/common-licenses/\u2018GPL\u2019", {""}},
      {"License: /usr/share/common-licenses/BSD", {"/usr/share/common-licenses/BSD", "BSD"}},
      {"in /usr/share/common-licenses/GPL-2 and /usr/share/common-licenses/LGPL-2.1.", {"GPL-2", "LGPL-2.1"}},
      {"see /usr/share/common-licenses/", {""}},
      {"see /usr/share/common-licenses", {}},
  };
  for (const auto& c : cases) {
    Names names;
    appendLicenseNames(c.line, names);
    EXPECT_EQ(names, c.names) << "line: " << c.line;
  }
}

TEST(LicenseNamesOf, KeepsFileOrderAndRepetitions) {
  const std::string copyright =
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
      "\n"
      "Files: *\n"
      "License: LGPL-2.1+\n"
      "\n"
      "Files: debian/*\n"
      "License: GPL-2+\n"
      "\n"
      "License: LGPL-2.1+\n"
      " On Debian systems, see /usr/share/common-licenses/LGPL-2.1.\n";
  EXPECT_EQ(licenseNamesOf(copyright), (Names{"LGPL-2.1+", "GPL-2+", "LGPL-2.1+", "LGPL-2.1"}));
}

TEST(CopyrightFileLicenseNames, MachineReadableFilesGiveTheNamesOfFilesParagraphsOnly) {
  // openssl's and sqlite3's shapes: stand-alone License paragraphs with the
  // texts of names used above, and common-licenses paths inside those texts.
  const std::string copyright =
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
      "Upstream-Name: openssl\n"
      "License: Apache-2.0\n"
      "\n"
      "Files: *\n"
      "Copyright: 1998-2024 The OpenSSL Project\n"
      "License: Apache-2.0\n"
      "\n"
      "# a comment line\n"
      "Files: crypto/*.pl\n"
      "license: GPL-1+ or Artistic\n"
      "\n"
      "Files: debian/*\n"
      "License: [GPL-2+],\n"
      " This text goes on; see /usr/share/common-licenses/GPL-2.\n"
      "\n"
      "License: Artistic\n"
      " On Debian systems, see /usr/share/common-licenses/Artistic.\n"
      "\n"
      "License: GPL-1+\n"
      " /usr/share/common-licenses/GPL-1\n";
  EXPECT_TRUE(isMachineReadable(copyright));
  EXPECT_EQ(copyrightFileLicenseNames(copyright), (Names{"Apache-2.0", "Apache-2.0", "GPL-1+ or Artistic", "GPL-2+"}));

  // Early drafts named the field Format-Specification; a header alone is enough.
  EXPECT_EQ(copyrightFileLicenseNames("Format-Specification: http://dep.debian.net/deps/dep5\nLicense: MIT\n"),
            Names{"MIT"});
}

TEST(CopyrightFileLicenseNames, OtherFilesAreReadLineByLine) {
  // A free-form debian/copyright, a COPYING file: the line rules, paths included.
  const std::string freeForm =
      "This package was debianized by someone.\n"
      "\n"
      "License: GPL-2+\n"
      "On Debian systems, see /usr/share/common-licenses/GPL-2.\n";
  EXPECT_FALSE(isMachineReadable(freeForm));
  EXPECT_EQ(copyrightFileLicenseNames(freeForm), (Names{"GPL-2+", "GPL-2"}));
  // A Format line below the first paragraph makes no file machine-readable.
  EXPECT_FALSE(isMachineReadable("Copyright (C) 2024 someone\n\nFormat: not a header\n"));
}

}  // namespace
