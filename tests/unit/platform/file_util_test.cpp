/*
 * Tests the file helpers: whole-file reads, atomic writes through a temporary file and rename,
 * link following, committing a prepared temporary file, directory listing, creation and removal.
 * Each test works in a fresh temporary directory. Failures are checked as messages of the form
 * verb, path, colon and system error text, and entries() proves that no temporary file is left
 * behind.
 */
#include "platform/file_util.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/temporary_directory.h"

namespace platform {
namespace {

class FileUtil : public ::testing::Test {
protected:
  void SetUp() override {
    auto created = TemporaryDirectory::create("/tmp/file-util-test-XXXXXX");
    ASSERT_TRUE(created);
    m_directory.emplace(std::move(*created));
  }
  std::string path(const std::string& name) const { return m_directory->path() + "/" + name; }
  // Lists the directory's entries, so a stray temporary file shows.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_directory->path())) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t modeOf(const std::string& file) {
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0);
    // The mask keeps permission, setuid, setgid and sticky bits and drops the file-type bits.
    return status.st_mode & 07777;
  }
  std::optional<TemporaryDirectory> m_directory;
};

TEST_F(FileUtil, ReadsWholeFilesAndNamesPathAndReasonOnFailure) {
  // The length argument keeps the embedded NUL, which a plain C string would cut off.
  const std::string binary("a\0b\nc", 5);
  std::ofstream(path("data")) << binary;
  EXPECT_EQ(readWholeFile(path("data")).value(), binary);
  std::ofstream(path("empty")).flush();
  EXPECT_EQ(readWholeFile(path("empty")).value(), "");

  auto missing = readWholeFile(path("absent"));
  ASSERT_FALSE(missing);
  // A missing file fails at open, while a directory opens and then fails at read, so the verb in
  // the message shows which step broke.
  EXPECT_EQ(missing.error().message, "open " + path("absent") + ": No such file or directory");
  auto directory = readWholeFile(m_directory->path());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().message, "read " + m_directory->path() + ": Is a directory");
}

TEST_F(FileUtil, WritesNewFilesWithModeLessUmask) {
  // umask is process-wide, so it is restored straight after the write, before any assertion can
  // return early.
  mode_t old = umask(027);
  auto written = writeFileAtomically(path("new.json"), "{}\n", 0666);
  umask(old);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(readWholeFile(path("new.json")).value(), "{}\n");
  // The requested 0666 masked by umask 027 gives 0640.
  EXPECT_EQ(modeOf(path("new.json")), 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"new.json"});
}

TEST_F(FileUtil, ReplacesExistingFilesKeepingTheirMode) {
  std::ofstream(path("report.yaml")) << "old content that is longer";
  chmod(path("report.yaml").c_str(), 0600);
  // The existing file's mode 0600 wins over the 0644 passed in. The shorter content proves the
  // file is replaced, not overwritten in place.
  ASSERT_TRUE(writeFileAtomically(path("report.yaml"), "new", 0644));
  EXPECT_EQ(readWholeFile(path("report.yaml")).value(), "new");
  EXPECT_EQ(modeOf(path("report.yaml")), 0600u);
  EXPECT_EQ(entries(), std::vector<std::string>{"report.yaml"});
}

TEST_F(FileUtil, WritesRelativePathsInTheCurrentDirectory) {
  std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(m_directory->path());
  auto written = writeFileAtomically("plain", "x", 0644);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(readWholeFile(path("plain")).value(), "x");
}

TEST_F(FileUtil, FailureNamesTheTargetAndLeavesNothingBehind) {
  // The message names the target, not the temporary file that failed to open.
  auto missingDirectory = writeFileAtomically(path("no/such/dir/out"), "x", 0644);
  ASSERT_FALSE(missingDirectory);
  EXPECT_EQ(missingDirectory.error().message, "open " + path("no/such/dir/out") + ": No such file or directory");

  // A directory in the way of the rename: the temporary file goes away again.
  std::filesystem::create_directories(path("taken/child"));
  // The rename onto a non-empty directory fails after the temporary file is written; entries()
  // then shows that file was removed.
  auto blocked = writeFileAtomically(path("taken"), "x", 0644);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message, "rename " + path("taken") + ": Is a directory");
  EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
}

TEST_F(FileUtil, WritesThroughSymbolicLinksToTheirFinalTarget) {
  // A chain of a relative and an absolute link, as a shared report is linked into several places.
  std::filesystem::create_directories(path("shared"));
  std::filesystem::create_directories(path("links"));
  std::ofstream(path("shared/book.xlsx")) << "old";
  chmod(path("shared/book.xlsx").c_str(), 0604);
  std::filesystem::create_symlink("../shared/book.xlsx", path("links/middle.xlsx"));
  std::filesystem::create_symlink(path("links/middle.xlsx"), path("book.xlsx"));
  // The links are joined without normalising, so the result keeps links/.. as written.
  EXPECT_EQ(followLinks(path("book.xlsx")).value(), path("links/../shared/book.xlsx"));

  // The write replaces the final target and leaves both links in place, keeping the target's mode
  // 0604.
  ASSERT_TRUE(writeFileAtomically(path("book.xlsx"), "new", 0644));
  EXPECT_TRUE(std::filesystem::is_symlink(path("book.xlsx")));
  EXPECT_TRUE(std::filesystem::is_symlink(path("links/middle.xlsx")));
  EXPECT_EQ(readWholeFile(path("shared/book.xlsx")).value(), "new");
  EXPECT_EQ(modeOf(path("shared/book.xlsx")), 0604u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"book.xlsx", "links", "shared"}));

  // A dangling link gets its target made; a loop is an error that names the link.
  std::filesystem::create_symlink("shared/made.yaml", path("report.yaml"));
  // A dangling link has its missing target created as a new file.
  ASSERT_TRUE(writeFileAtomically(path("report.yaml"), "made", 0644));
  EXPECT_TRUE(std::filesystem::is_symlink(path("report.yaml")));
  EXPECT_EQ(readWholeFile(path("shared/made.yaml")).value(), "made");
  std::filesystem::create_symlink("loop.b", path("loop.a"));
  std::filesystem::create_symlink("loop.a", path("loop.b"));
  auto loop = writeFileAtomically(path("loop.a"), "x", 0644);
  ASSERT_FALSE(loop);
  EXPECT_EQ(loop.error().message, "open " + path("loop.a") + ": Too many levels of symbolic links");
  // A path that is not a link comes back unchanged, even when it does not exist.
  EXPECT_EQ(followLinks(path("plain")).value(), path("plain"));
}

TEST_F(FileUtil, FileSizeLimitFailsTheWriteWithoutKillingUsOrTheOldFile) {
  std::ofstream(path("book.xlsx")) << "old";
  // The file-size limit and any SIGXFSZ stay in the child, so the test process keeps writing
  // normally.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Below the content's size, so the write hits EFBIG (and SIGXFSZ, which must not kill).
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto written = writeFileAtomically(path("book.xlsx"), std::string(100000, 'z'), 0644);
    bool ok = !written && written.error().message == "write " + path("book.xlsx") + ": File too large";
    // _exit ends the child at once, so it never returns into the test framework or runs exit
    // handlers.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The failed write left the old content and no temporary file.
  EXPECT_EQ(readWholeFile(path("book.xlsx")).value(), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"book.xlsx"});
}

TEST_F(FileUtil, CommitsATemporaryFileIntoPlace) {
  std::ofstream(path("sheet.xlsx")) << "old";
  chmod(path("sheet.xlsx").c_str(), 0604);
  std::ofstream(path(".sheet.tmp")) << "new";
  // Committing keeps the existing target's mode 0604 rather than the 0644 passed in.
  ASSERT_TRUE(commitTemporaryFile(path(".sheet.tmp"), path("sheet.xlsx"), 0644));
  EXPECT_EQ(readWholeFile(path("sheet.xlsx")).value(), "new");
  EXPECT_EQ(modeOf(path("sheet.xlsx")), 0604u);

  std::ofstream(path(".other.tmp")) << "x";
  auto failed = commitTemporaryFile(path(".other.tmp"), path("absent/sheet.xlsx"), 0644);
  ASSERT_FALSE(failed);
  // After the failed rename the temporary file is gone too, as entries() confirms.
  EXPECT_EQ(failed.error().message, "rename " + path("absent/sheet.xlsx") + ": No such file or directory");
  EXPECT_EQ(entries(), std::vector<std::string>{"sheet.xlsx"});
}

TEST_F(FileUtil, ListsDirectoriesSortedInByteOrder) {
  for (const char* name : {"b", "B", "a.deb", ".hidden", "\xc3\xa9"}) {
    std::ofstream(path(name)).flush();
  }
  std::filesystem::create_directory(path("dir"));
  std::filesystem::create_symlink("dir", path("link"));
  // Plain byte order puts dot before uppercase, uppercase before lowercase, and the two-byte name
  // last. Symbolic links are listed as entries.
  EXPECT_EQ(listDirectory(m_directory->path()).value(),
            (std::vector<std::string>{".hidden", "B", "a.deb", "b", "dir", "link", "\xc3\xa9"}));
  EXPECT_EQ(listDirectory(path("dir")).value(), std::vector<std::string>{});

  for (const char* bad : {"absent", "b"}) {
    auto failed = listDirectory(path(bad));
    ASSERT_FALSE(failed);
    // A missing path and a regular file both fail at open, and the message is checked only as a
    // prefix.
    EXPECT_EQ(failed.error().message.rfind("open " + path(bad) + ": ", 0), 0u) << failed.error().message;
  }
  EXPECT_TRUE(isRealDirectory(path("dir")));
  // A symbolic link to a directory does not count as a real directory.
  EXPECT_FALSE(isRealDirectory(path("link")));
  EXPECT_FALSE(isRealDirectory(path("b")));
  EXPECT_FALSE(isRealDirectory(path("absent")));
}

TEST_F(FileUtil, MakesDirectoriesWithParentsAndNamesThePartThatFailed) {
  ASSERT_TRUE(makeDirectories(path("x/y/z")));
  EXPECT_TRUE(isRealDirectory(path("x/y/z")));
  // An existing directory with a trailing slash succeeds.
  EXPECT_TRUE(makeDirectories(path("x/y/")));  // already there
  std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(m_directory->path());
  auto relative = makeDirectories("r/s");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(relative);
  EXPECT_TRUE(isRealDirectory(path("r/s")));

  std::ofstream(path("file")).flush();
  // The message names the first component that could not be made: the file itself, or the first
  // path below the file.
  const std::pair<std::string, std::string> failures[] = {
      {path("file"), "mkdir " + path("file") + ": File exists"},
      {path("file/below/more"), "mkdir " + path("file/below") + ": Not a directory"},
  };
  for (const auto& [target, message] : failures) {
    auto made = makeDirectories(target);
    ASSERT_FALSE(made) << target;
    EXPECT_EQ(made.error().message, message);
  }
}

TEST_F(FileUtil, RemovesTreesWithoutFollowingLinks) {
  std::filesystem::create_directories(path("kept"));
  std::ofstream(path("kept/precious")).flush();
  std::filesystem::create_directories(path("tree/a/b"));
  std::ofstream(path("tree/a/b/file")).flush();
  std::filesystem::create_directory_symlink(path("kept"), path("tree/a/to-kept"));
  std::ofstream(path("single")).flush();
  std::filesystem::create_symlink(path("kept"), path("link"));

  // removeTree is called on a tree, a single file, a link and a missing path, and none of these
  // calls may fail the test.
  for (const char* name : {"tree", "single", "link", "absent"}) {
    removeTree(path(name));
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"kept"});
  // The link inside tree was removed without entering kept, so its file survives.
  EXPECT_TRUE(std::filesystem::exists(path("kept/precious")));
}

}  // namespace
}  // namespace platform
