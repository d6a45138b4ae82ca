// The start-up settings as main reads them from the environment.
#include "imgdelta/settings.h"

#include <gtest/gtest.h>

// Only the exact lower-case "true" in the first argument sets asRoot, and that alone also turns
// withDetail on. A non-empty second argument turns detail on even when asRoot stays off, and an
// empty one does not.
TEST(Settings, OnlyLowerCaseTrueIsAsRootAndAnyToolGivesDetail) {
  EXPECT_TRUE(makeSettings("true", nullptr, nullptr).asRoot);
  EXPECT_TRUE(makeSettings("true", nullptr, nullptr).withDetail);
  // Upper case, "1", the empty string and a trailing blank are all refused; the value is streamed
  // so a failing case names itself.
  for (const char* value : {"TRUE", "1", "", "true "}) {
    EXPECT_FALSE(makeSettings(value, nullptr, nullptr).asRoot) << value;
  }
  auto withTool = makeSettings("TRUE", "x", "pw");
  EXPECT_FALSE(withTool.asRoot);
  EXPECT_TRUE(withTool.withDetail);
  EXPECT_EQ(withTool.sudoPassword, "pw");
  EXPECT_FALSE(makeSettings(nullptr, "", nullptr).withDetail);
}

// An empty name falls back to the default report name. A name ending in .xlsx is kept, but ".xlsx"
// alone counts as having no name before the extension and gets a second one.
TEST(XlsxName, AddsTheExtensionUnlessTheNameAlreadyHasOne) {
  EXPECT_EQ(xlsxNameFor(""), "镜像预装包报告.xlsx");
  EXPECT_EQ(xlsxNameFor("report"), "report.xlsx");
  EXPECT_EQ(xlsxNameFor("report.xlsx"), "report.xlsx");
  EXPECT_EQ(xlsxNameFor(".xlsx"), ".xlsx.xlsx");
  EXPECT_EQ(xlsxNameFor("a.xlsx"), "a.xlsx");
}
