// API generation over small source trees with the real tag generator.
#include "surfscan/api_generate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/temporary_directory.h"
#include "surfscan/api_document.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that can't be opened gives an empty string.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists the FilePath of each record in document order. A missing or unreadable document gives an
// empty list, so the EXPECT that compares it reports the difference instead of the helper failing.
std::vector<std::string> documentPaths(const fs::path& document) {
  std::vector<std::string> paths;
  if (auto files = readApiDocument(document.string())) {
    for (const HeaderApi& file : *files) {
      paths.push_back(file.FilePath);
    }
  }
  return paths;
}

// The tree is made with debian/ already present, because every test writes its document to
// debian/api.json relative to the tree.
class ApiGenerate : public ::testing::Test {
protected:
  void SetUp() override {
    auto directory = platform::TemporaryDirectory::create("/tmp/api_generate_testXXXXXX");
    ASSERT_TRUE(directory);
    m_directory.emplace(std::move(*directory));
    m_tree = fs::path(m_directory->path()) / "tree";
    fs::create_directories(m_tree / "debian");
  }
  // Creates any missing parent directories. The file is opened in binary so that bytes such as
  // \xff land unchanged.
  void write(const std::string& relative, const std::string& text) {
    fs::create_directories((m_tree / relative).parent_path());
    std::ofstream(m_tree / relative, std::ios::binary) << text;
  }
  std::string generate(TagRunMode mode) {
    const fs::path before = fs::current_path();
    EXPECT_EQ(createJson(m_tree.string(), "debian/api.json", mode), Verdict::Passed);
    EXPECT_EQ(fs::current_path(), before) << "the current directory never changes";
    return fs::exists(m_tree / "debian/api.json") ? readAll(m_tree / "debian/api.json") : "<none>";
  }

  std::optional<platform::TemporaryDirectory> m_directory;
  fs::path m_tree;
};

// Nine files are written; five come back. Top-level x.h and a/y.h come first, then the include
// tree, where the hidden header sorts before a.h and sub/b.h follows the files of include itself.
// Several files give no record: the typedef-only include/none.h, src/c.c, src/d.hpp and anything
// under .pc.
TEST_F(ApiGenerate, WalkOrderAndWhatIsScanned) {
  write("x.h", "int x(void);\n");
  write("a/y.h", "int y(void);\n");
  write("include/a.h", "int a(void);\n");
  write("include/sub/b.h", "int b(void);\n");
  write("include/.hidden.h", "int hidden(void);\n");
  write("include/none.h", "typedef int t;\n");
  write("src/c.c", "int c(void) { return 0; }\n");
  write("src/d.hpp", "int d(void);\n");
  write(".pc/patch/e.h", "int e(void);\n");
  generate(TagRunMode::Batched);
  EXPECT_EQ(documentPaths(m_tree / "debian/api.json"),
            (std::vector<std::string>{"x.h", "a/y.h", "include/.hidden.h", "include/a.h", "include/sub/b.h"}));
}

TEST_F(ApiGenerate, NothingFoundLeavesNoDocumentAndRemovesAnEarlierOne) {
  write("debian/api.json", "stale\n");
  write("src/c.c", "int c(void) { return 0; }\n");
  // A tree with no headers yields no document, and the stale "debian/api.json" written beforehand
  // is gone afterwards.
  EXPECT_EQ(generate(TagRunMode::Batched), "<none>");
}

TEST_F(ApiGenerate, BatchedRunGivesTheSameDocumentAsOneRunPerFile) {
  // Same tag names across files, a line that is not UTF-8, a link to a
  // directory named like a header, a file name with a blank and one that
  // reads like an option.
  write("--help.h", "int help(void);\n");
  write("include/one.h", "#define SAME 1\nstruct s { int a; };\nint same(int x);\n");
  write("include/two.h", "#define SAME 2\nstruct s { long a; };\nlong same(long x);\n");
  write("include/bad.h", "int ok(int a);\nint bad\xff(int b);\nstruct q { char \xfe *p; };\n");
  write("include/with blank.h", "int blank(void);\n");
  write("include/dir/inner.h", "int inner(void);\n");
  fs::create_directory_symlink("dir", m_tree / "include/link.h");
  write("include/zz.h", "class K { public: int get() const; int m; };\n");
  // The per-file run writes the document first. The batched run then replaces it, so the two texts
  // are compared byte for byte.
  const std::string perFile = generate(TagRunMode::PerFile);
  const std::string batched = generate(TagRunMode::Batched);
  EXPECT_NE(perFile, "<none>");
  EXPECT_EQ(batched, perFile);
  EXPECT_EQ(documentPaths(m_tree / "debian/api.json"),
            (std::vector<std::string>{"--help.h", "include/bad.h", "include/one.h", "include/two.h",
                                      "include/with blank.h", "include/zz.h", "include/dir/inner.h"}));
}

TEST_F(ApiGenerate, TheTreeSteersNothingAndNothingOutsideItIsScanned) {
  // An option file of the tree's own that would hide x.h from the generator.
  write(".ctags.d/hide.ctags", "--exclude=x.h\n");
  // x.h is still listed, so the tree's own .ctags.d option file, which excludes x.h, has no
  // effect.
  write("x.h", "int x(void);\n");
  write("include/real.h", "int real(void);\n");
  // A link inside the tree to another header in the tree is followed. It is listed under its own
  // name, include/inner.h.
  fs::create_symlink("real.h", m_tree / "include/inner.h");
  // Links out of the tree, a FIFO and a device: none is read, none hangs.
  std::ofstream(fs::path(m_directory->path()) / "outside.h") << "int outside(void);\n";
  fs::create_symlink(fs::path(m_directory->path()) / "outside.h", m_tree / "include/host.h");
  fs::create_symlink("../../outside.h", m_tree / "include/up.h");
  fs::create_symlink("/dev/zero", m_tree / "include/zero.h");
  ASSERT_EQ(mkfifo((m_tree / "include/fifo.h").c_str(), 0600), 0);
  // A link in the document's place must not lead the write out of the tree.
  const fs::path hostDocument = fs::path(m_directory->path()) / "host-api.json";
  // Before each mode, the document's place is turned into a link to a file outside the tree. After
  // generation the place holds a regular file, and the outside file was never created.
  for (TagRunMode mode : {TagRunMode::PerFile, TagRunMode::Batched}) {
    fs::remove(m_tree / "debian/api.json");
    fs::create_symlink(hostDocument, m_tree / "debian/api.json");
    const std::string document = generate(mode);
    EXPECT_EQ(documentPaths(m_tree / "debian/api.json"),
              (std::vector<std::string>{"x.h", "include/inner.h", "include/real.h"}));
    EXPECT_EQ(document.find("outside"), std::string::npos) << document;
    EXPECT_FALSE(fs::is_symlink(m_tree / "debian/api.json"));
    EXPECT_FALSE(fs::exists(hostDocument));
  }
}

TEST_F(ApiGenerate, TreeThatIsNoDirectoryFails) {
  write("file", "");
  // Both a missing path and a path to a regular file give Failed, without the fixture's generate
  // helper.
  for (const char* tree : {"missing", "file"}) {
    EXPECT_EQ(createJson((m_tree / tree).string(), "debian/api.json"), Verdict::Failed) << tree;
  }
}

TEST_F(ApiGenerate, TreeWithoutDebianDirectoryIsAFailedGeneration) {
  fs::remove(m_tree / "debian");
  write("a.h", "int a(void);\n");
  testing::internal::CaptureStderr();
  const Outcome<Verdict> generated = createJson(m_tree.string(), "debian/api.json");
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(generated, Verdict::Failed);
  // The log line has the same "open <path>: no such file or directory" form that writeJson returns
  // when it can't open its file.
  const std::string expected = "open " + (m_tree / "debian/api.json").string() + ": no such file or directory";
  EXPECT_NE(logged.find(expected), std::string::npos) << logged;
}

}  // namespace
