#include "pkgledger/licenses.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/temporary_directory.h"

namespace fs = std::filesystem;

namespace {

class ScratchDirectory : public ::testing::Test {
protected:
  void SetUp() override {
    auto made = platform::TemporaryDirectory::create((fs::temp_directory_path() / "pkgledger-test-XXXXXX").string());
    // A failed creation stops the test with the error's message before m_dir is used.
    ASSERT_TRUE(made) << made.error().message;
    m_dir.emplace(std::move(*made));
  }
  const std::string& dir() const { return m_dir->path(); }
  void writeFile(const std::string& relative, const std::string& content) {
    const fs::path path = fs::path(dir()) / relative;
    // Parents are made first, so a nested path such as "src/compat/COPYING" needs one call.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
  }

private:
  std::optional<platform::TemporaryDirectory> m_dir;
};

using FindCopyrightFiles = ScratchDirectory;

TEST_F(FindCopyrightFiles, ListsMatchingEntriesDepthFirstInByteOrder) {
  writeFile("COPYING", "");
  writeFile("COPYING.LIB", "");
  writeFile("LICENSE", "");
  writeFile(".hidden/copyright.in", "");
  writeFile("COPYRIGHT/copyright", "");  // a directory of a matching name
  writeFile("a/COPYING.GPL", "");
  writeFile("a/copying", "");
  writeFile("debian/copyright", "");
  writeFile("src/compat/COPYING", "");
  fs::create_directory_symlink("a", fs::path(dir()) / "z-link");

  const std::string& d = dir();
  const std::vector<std::string> expected = {
      d + "/.hidden/copyright.in", d + "/COPYING",          d + "/COPYRIGHT/copyright", d + "/COPYRIGHT",
      d + "/a/COPYING.GPL",        d + "/debian/copyright", d + "/src/compat/COPYING",
  };
  EXPECT_EQ(findCopyrightFiles(d), expected);
}

TEST_F(FindCopyrightFiles, GivesNothingForADirectoryItCannotList) {
  EXPECT_TRUE(findCopyrightFiles(dir() + "/absent").empty());
}

using GetLicenses = ScratchDirectory;

TEST_F(GetLicenses, RejectsNamesAndVersionsBeforeTheyReachAPathOrTool) {
  // The working directory is saved so it can be restored after the cases.
  const std::string previous = fs::current_path();
  ASSERT_EQ(::chdir(dir().c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},  // a record whose source lookup found nothing
      {"libfoo", ""},
      {"", "1.0-1"},
      {"../libfoo", "1.0-1"},
      {"-libfoo", "1.0-1"},
      {"libfoo", "1.0/../../x"},
      {"libfoo", "1.0-1 extra"},
      {"libfoo\r", "1.0-1"},
  };
  // Empty fields, "..", a slash, a leading dash, a blank or a carriage return must each fail; the
  // is_empty check afterwards shows none of them led to a file or directory.
  for (const auto& [name, version] : cases) {
    const auto licenses = getLicenses(name, version);
    EXPECT_FALSE(licenses) << name << " " << version;
  }
  EXPECT_TRUE(fs::is_empty(dir()));
  ASSERT_EQ(::chdir(previous.c_str()), 0);
}

}  // namespace
