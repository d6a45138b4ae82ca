/*
 * Tests the two syntax checks, isDebianPackageName and isDebianVersion, against accepted and
 * rejected examples.
 */
#include "platform/debian_syntax.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Names take lowercase letters, digits, plus, hyphen and dot, starting with a letter or digit. The
// second argument allows one :arch suffix made of lowercase letters, digits and hyphens.
TEST(DebianSyntax, PackageNames) {
  for (const char* good : {"a", "0ad", "libc6", "g++", "libstdc++6", "python3.11", "x-y.z+w"}) {
    EXPECT_TRUE(isDebianPackageName(good)) << good;
    EXPECT_TRUE(isDebianPackageName(good, true)) << good;
  }
  for (const char* bad : {"", "-rf", ".hidden", "+x", "Foo", "a b", "a/b", "../x", "a\r", "a_b", "pkg:amd64", "é"}) {
    EXPECT_FALSE(isDebianPackageName(bad)) << bad;
  }
  for (const char* good : {"libc6:amd64", "libc6:i386", "x:arm-64", "gcc-12:all"}) {
    EXPECT_TRUE(isDebianPackageName(good, true)) << good;
  }
  for (const char* bad : {"libc6:", ":amd64", "a:b:c", "a:AMD64", "a:x/y", "a:x_y"}) {
    EXPECT_FALSE(isDebianPackageName(bad, true)) << bad;
  }
}

// As the cases show, a version starts with a letter or digit, an epoch must be digits, and a later
// colon is allowed. Whitespace, slash, semicolon, underscore and a trailing newline are all
// rejected.
TEST(DebianSyntax, Versions) {
  for (const char* good :
       {"1.0", "1:2.30-1", "2.36-9+deb12u4", "1.0~rc1-3", "0", "a1", "3.2+b1", "1:2:3-1", "12:1.0", "1.0-1:x"}) {
    EXPECT_TRUE(isDebianVersion(good)) << good;
  }
  for (const char* bad :
       {"", ":1.0", "1:", "-1.0", "1.0 -1", " 1.0", "1.0/..", "~1", ".1", "1:-1", "1.0\n", "1.0;rm", "1.0_1"}) {
    EXPECT_FALSE(isDebianVersion(bad)) << bad;
  }
}

}  // namespace
}  // namespace platform
