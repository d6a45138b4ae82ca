#include "pkgledger/report.h"

#include <gtest/gtest.h>

namespace {

TEST(EncodeJson, WritesCompactObjectsInFieldOrderWithNullForEmptyLists) {
  sourceInfo record;
  record.SourceName = "libfoo";
  record.Version = "1.1-1";
  record.Binary = {"libfoo1", "libfoo-dev"};
  record.Homepage = "https://example.org/libfoo";
  record.Maintainer = "Foo Maintainer <foo@example.org>";
  record.BuildDepends = {"debhelper-compat"};
  record.Depends = {"foo-common", "libbar2"};
  record.DependsSource = {"libfoo", "bar"};
  record.Licenses = {"GPL-2+ with OpenSSL exception", "A&B"};

  // BuildDependsIndep is unset in both records, so it is null in each.
  EXPECT_EQ(encodeJson({record, sourceInfo{}}),
            R"([{"SourceName":"libfoo","Version":"1.1-1","Binary":["libfoo1","libfoo-dev"],)"
            R"("Homepage":"https://example.org/libfoo","Maintainer":"Foo Maintainer \u003cfoo@example.org\u003e",)"
            R"("BuildDepends":["debhelper-compat"],"BuildDependsIndep":null,"Depends":["foo-common","libbar2"],)"
            R"("DependsSource":["libfoo","bar"],"Licenses":["GPL-2+ with OpenSSL exception","A\u0026B"]},)"
            R"({"SourceName":"","Version":"","Binary":null,"Homepage":"","Maintainer":"","BuildDepends":null,)"
            R"("BuildDependsIndep":null,"Depends":null,"DependsSource":null,"Licenses":null}])");
}

}  // namespace
