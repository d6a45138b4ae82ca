// The API document: the exact line form, the writer and the lenient reader.
#include "surfscan/api_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/temporary_directory.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a fresh temporary directory, and every file a test writes goes into it. If the
// directory can't be created, SetUp stops the test through ASSERT_TRUE, and m_directory stays
// empty.
class ApiDocument : public ::testing::Test {
protected:
  void SetUp() override {
    auto directory = platform::TemporaryDirectory::create("/tmp/api_document_testXXXXXX");
    ASSERT_TRUE(directory);
    m_directory.emplace(std::move(*directory));
  }
  // Joins the name onto the temporary directory with a '/'. It may only be called after SetUp has
  // filled m_directory.
  std::string path(const std::string& name) const { return m_directory->path() + "/" + name; }

  // Kept in an optional so that SetUp can move in the directory that create returned. It lives as
  // long as the fixture.
  std::optional<platform::TemporaryDirectory> m_directory;
};

TEST_F(ApiDocument, LineFormAndEscapes) {
  HeaderApi file{"include/a.h",
                 {{"std::vector<int> f(int a, char b)", "f", "std", "int a, char b"},
                  {"x \"q\" \\ \t\x01 & é \xe2\x80\xa8 \xff", "g", "", ""}},
                 {}};
  EXPECT_EQ(
      encodeHeaderApi(file),
      R"j({"Filepath":"include/a.h","Functions":[)j"
      R"j({"Uniquefunname":"std::vector\u003cint\u003e f(int a, char b)","Funname":"f","Returntype":"std","Args":"int a, char b"},)j"
      R"j({"Uniquefunname":"x \"q\" \\ \t\u0001 \u0026 é \u2028 \ufffd","Funname":"g","Returntype":"","Args":""}],"Records":null})j");
  // An empty function list is written as null rather than [], just as the empty record list was in
  // the first case. Record fields are written as an array of strings.
  EXPECT_EQ(encodeHeaderApi(HeaderApi{"b.h", {}, {{"macro", {"A", "B(x)"}}}}),
            R"j({"Filepath":"b.h","Functions":null,"Records":[{"Name":"macro","Fields":["A","B(x)"]}]})j");
}

TEST_F(ApiDocument, WriteThenReadRestoresRecords) {
  const std::string document = path("api.json");
  // An empty list counts as success, yet no document is written.
  ASSERT_TRUE(writeJson({}, document));
  EXPECT_FALSE(std::filesystem::exists(document)) << "an empty list must not create the file";

  const HeaderApi first{"a.h", {{"std::vector<int> f(int x)", "f", "std", "int x"}}, {}};
  const HeaderApi second{"b.h", {}, {{"struct:p", {"int p::x", "int p::y"}}}};
  // Each encoded record becomes one line ending in '\n'. So two records give exactly two line
  // feeds, and the file ends in a line feed.
  ASSERT_TRUE(writeJson({encodeHeaderApi(first), encodeHeaderApi(second)}, document));
  const std::string text = readAll(document);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(text.back(), '\n');
  // 0100 is the owner-execute bit. The check holds for any umask that leaves that bit set.
  struct stat status {};
  ASSERT_EQ(stat(document.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0100, 0100u) << "created 0755 less umask";

  const auto files = readApiDocument(document);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].FilePath, "a.h");
  EXPECT_EQ((*files)[0].Functions.at(0).Uniquefunname, "std::vector<int> f(int x)");
  EXPECT_TRUE((*files)[0].Records.empty());
  EXPECT_EQ((*files)[1].Records.at(0).Fields, (std::vector<std::string>{"int p::x", "int p::y"}));
}

TEST_F(ApiDocument, ReaderIsLenientLineByLine) {
  const std::string document = path("api.json");
  std::ofstream(document) << R"j({"Filepath":"a.h","Functions":null,"Records":null})j"
                          << "\n"
                          << R"j({"filepath":"b.h","FUNCTIONS":[{"uniquefunname":"int f()","Args":7}]})j"
                          << "\n"
                          << "\n"
                          << R"j({"Filepath":"c.h","Functions":"oops","Records":[{"Name":"m","Fields":["A"]}]})j"
                          << "\r\n"
                          << "{not json}\n"
                          << R"j({"Filepath":"unterminated.h"})j";
  const auto files = readApiDocument(document);
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 5u) << "the unterminated last line is not read";
  EXPECT_EQ((*files)[1].FilePath, "b.h");
  ASSERT_EQ((*files)[1].Functions.size(), 1u);
  EXPECT_EQ((*files)[1].Functions[0].Uniquefunname, "int f()");
  // A member of the wrong type (Args given as 7) is left empty, while the rest of the line is
  // still read.
  EXPECT_EQ((*files)[1].Functions[0].Args, "");
  EXPECT_EQ((*files)[2].FilePath, "") << "an empty line gives an empty record";
  EXPECT_EQ((*files)[3].FilePath, "c.h");
  // In the "c.h" line, Functions holds a string and is read as empty. Records in the same line is
  // still read.
  EXPECT_TRUE((*files)[3].Functions.empty());
  EXPECT_EQ((*files)[3].Records.size(), 1u);
  EXPECT_EQ((*files)[4].FilePath, "");

  // A document that can't be opened is an error, and its message names the path.
  const auto missing = readApiDocument(path("missing.json"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("missing.json"), std::string::npos);
}

TEST_F(ApiDocument, WriterFailsWhenItCannotOpen) {
  const platform::Result<void> written = writeJson({"{}"}, path("no/such/dir/api.json"));
  ASSERT_FALSE(written);
  // The message has the form "open <path>: " followed by the lowercase system error text.
  EXPECT_EQ(written.error().message, "open " + path("no/such/dir/api.json") + ": no such file or directory");
}

// The write fails in two cases. In the first, a directory on the way (tree/debian) is a link out
// of the tree. In the second, the document's own name is a link. In neither case is anything
// created in outside.
TEST_F(ApiDocument, WriterNeverFollowsALinkOutOfTheTree) {
  std::filesystem::create_directories(path("outside"));
  std::filesystem::create_directories(path("tree"));
  std::filesystem::create_directory_symlink(path("outside"), path("tree/debian"));
  std::filesystem::create_directories(path("tree2/debian"));
  std::filesystem::create_symlink(path("outside/api.json"), path("tree2/debian/api.json"));
  EXPECT_FALSE(writeJson({"{}"}, path("tree/debian/api.json")));
  EXPECT_FALSE(writeJson({"{}"}, path("tree2/debian/api.json")));
  EXPECT_FALSE(std::filesystem::exists(path("outside/api.json")));
}

}  // namespace
