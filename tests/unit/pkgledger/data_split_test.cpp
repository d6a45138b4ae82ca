#include "pkgledger/data_split.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST(DataSplit, TakesTheNamesOfRealDependencyFields) {
  const struct {
    std::string value;
    Names names;
  } cases[] = {
      {"libc6 (>= 2.14), libfoo1 | libbar1", {"libc6", "libfoo1", "libbar1"}},
      {"libc6 (>= 2.14)", {"libc6"}},
      // Without ", " only the first alternative counts.
      {"libfoo1 | libbar1", {"libfoo1"}},
      {"meson (>= 0.50), pkg-config:native, libbar-dev [amd64] <!nocheck>",
       {"meson", "pkg-config:native", "libbar-dev"}},
      {"foo-common (= 1.1-1), libbar2 (>= 1:2.0)", {"foo-common", "libbar2"}},
      {"libfoo1, libfoo-dev, foo-common, libfoo-doc", {"libfoo1", "libfoo-dev", "foo-common", "libfoo-doc"}},
      {"python3:any, default-jdk | java-sdk (>= 11) | openjdk-17-jdk",
       {"python3:any", "default-jdk", "java-sdk", "openjdk-17-jdk"}},
      // A folded field's first line keeps its trailing comma on the last name.
      {"debhelper-compat (= 13), libssl-dev,", {"debhelper-compat", "libssl-dev,"}},
      {"doxygen", {"doxygen"}},
      {"", {""}},
      // Single-blank items contribute nothing; an empty item gives an empty name.
      {" ,  , libfoo1", {"libfoo1"}},
      {"a, , b", {"a", "", "b"}},
      {"a |  | b, c", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dataSplit(c.value), c.names) << "value: " << c.value;
  }
}

TEST(RemoveDuplicateElement, KeepsTheFirstOccurrenceOfEach) {
  EXPECT_EQ(removeDuplicateElement({"libc6", "libfoo1", "libc6", "", "libfoo1", ""}), (Names{"libc6", "libfoo1", ""}));
  EXPECT_TRUE(removeDuplicateElement({}).empty());
}

}  // namespace
