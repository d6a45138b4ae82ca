// The one-walk index of a source tree against the real find it replaces.
#include "surfscan/export_headers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/process_runner.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> findPrints(const fs::path& tree, const std::string& pattern) {
  platform::ProcessRequest request;
  // Runs the real find from the tree's root, so its lines start with "./". Each printed line,
  // without an empty last piece, becomes one member of the set the index must match.
  request.argv = {"find", ".", "-name", pattern};
  request.workingDirectory = tree.string();
  request.output = platform::OutputMode::StdoutOnly;
  std::set<std::string> found;
  for (std::string& path :
       platform::splitLines(platform::runProcess(request).output, platform::LastPiece::DropIfEmpty)) {
    found.insert(std::move(path));
  }
  return found;
}

TEST(TreeNameIndex, FindsWhatFindPrintsForEachName) {
  auto directory = platform::TemporaryDirectory::create("/tmp/export_headers_testXXXXXX");
  ASSERT_TRUE(directory);
  const fs::path outside = fs::path(directory->path()) / "outside";
  const fs::path tree = fs::path(directory->path()) / "tree";
  const auto write = [&](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "int f(void);\n";
  };
  // Same-named headers at several depths, hidden directories, a directory
  // named like a header, links to files and to directories (inside and out of
  // the tree, dangling), a FIFO and names with wildcard characters.
  write(tree / "a.h");
  write(tree / "include/a.h");
  write(tree / "include/sub/deeper/a.h");
  write(tree / ".pc/patch/include/a.h");
  write(tree / "include/b.h");
  write(tree / "include/odd[1].h");
  write(tree / "include/star*.h");
  fs::create_directories(tree / "dir.h/inner");
  write(tree / "dir.h/inner/a.h");
  write(outside / "a.h");
  write(outside / "only_outside.h");
  fs::create_directory_symlink(outside, tree / "include/out");
  fs::create_directory_symlink("sub", tree / "include/sublink");
  fs::create_symlink(outside / "a.h", tree / "include/linked.h");
  fs::create_symlink("missing.h", tree / "include/dangling.h");
  ASSERT_EQ(mkfifo((tree / "include/fifo.h").c_str(), 0600), 0);

  // The index is built once from one walk of the tree. Every pattern, wildcards, brackets and an
  // escaped bracket included, must then give what find prints, across links to directories,
  // dangling links and the FIFO.
  const TreeNameIndex index(tree.string());
  for (const std::string pattern :
       {"a.h", "b.h", "dir.h", "only_outside.h", "linked.h", "dangling.h", "fifo.h", "out", "sublink", "missing.h",
        "odd[1].h", "star*.h", "*.h", "[ab].h", "?.h", "odd\\[1].h", "sub"}) {
    std::set<std::string> found;
    index.findName(pattern, found);
    EXPECT_EQ(found, findPrints(tree, pattern)) << pattern;
  }
  std::set<std::string> found;
  index.findName("a.h", found);
  // The five a.h files lie in the tree itself; copies reached through the links to outside and to
  // sub are not found, since find does not follow links by default.
  EXPECT_EQ(found.size(), 5u);
  // findName only adds to the set it is given, so the size staying at five is the check.
  TreeNameIndex(tree.string() + "/missing").findName("a.h", found);
  EXPECT_EQ(found.size(), 5u) << "a tree that cannot be read adds nothing";
}

}  // namespace
