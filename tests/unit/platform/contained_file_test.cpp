/*
 * Tests resolveInTree, which follows a path and its symbolic links as though m_root were the file
 * system root, and the readRegularFile family, which reads only regular files up to a byte limit.
 * The fixture builds a small tree holding a library file and a lib link to usr/lib, with host-file
 * placed outside the tree for links to point at. A refusal sets error().refused, so a caller can
 * tell it from a file that is simply missing.
 */
#include "platform/contained_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/temporary_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class ContainedFile : public ::testing::Test {
protected:
  void SetUp() override {
    auto made = TemporaryDirectory::create("/tmp/contained-test-XXXXXX");
    ASSERT_TRUE(made);
    m_directory.emplace(std::move(*made));
    m_root = m_directory->path() + "/tree";
    fs::create_directories(m_root + "/usr/lib/x86_64-linux-gnu");
    fs::create_directories(m_root + "/usr/share/doc/pkg");
    std::ofstream(m_root + "/usr/lib/x86_64-linux-gnu/libz.so.1.3") << "ELF";
    std::ofstream(m_directory->path() + "/host-file") << "License: host";
    // The link target is relative, so paths through lib resolve inside the tree.
    fs::create_directory_symlink("usr/lib", m_root + "/lib");
  }
  // The target is stored as given, while the link's name is taken relative to m_root.
  void link(const std::string& target, const std::string& name) { fs::create_symlink(target, m_root + "/" + name); }

  std::optional<TemporaryDirectory> m_directory;
  std::string m_root;
};

TEST_F(ContainedFile, ResolvesLinksInsideTheTreeOnly) {
  // The absolute target is resolved from m_root and passes through the lib directory link.
  link("/lib/x86_64-linux-gnu/libz.so.1.3", "usr/lib/x86_64-linux-gnu/libz.so");
  link("libz.so", "usr/lib/x86_64-linux-gnu/chain");
  // Four .. steps from usr/share/doc/pkg reach m_root exactly, then descend again.
  link("../../../../usr/lib/x86_64-linux-gnu/libz.so.1.3", "usr/share/doc/pkg/up");
  link(m_directory->path() + "/host-file", "usr/share/doc/pkg/copyright");
  link("../../../../../host-file", "usr/share/doc/pkg/escape");
  link("missing", "usr/share/doc/pkg/dangling");
  link("loop", "usr/share/doc/pkg/loop");
  const std::string inside = m_root + "/usr/lib/x86_64-linux-gnu/libz.so.1.3";
  struct Case {
    std::string path;
    std::string resolved;  // empty: refused
  };
  const Case cases[] = {
      {"usr/lib/x86_64-linux-gnu/libz.so", inside},  // absolute target taken from the root
      {"usr/lib/x86_64-linux-gnu/chain", inside},    // chain of links
      {"lib/x86_64-linux-gnu/libz.so.1.3", inside},  // a linked directory on the way
      {"usr/share/doc/pkg/up", inside},              // relative target with ".."
      {"./usr/lib/x86_64-linux-gnu/../x86_64-linux-gnu/libz.so.1.3", inside},
      {"usr/share/doc/pkg/copyright", ""},  // absolute host path: missing in the tree
      {"usr/share/doc/pkg/escape", ""},     // climbs above the root
      {"usr/share/doc/pkg/dangling", ""},
      {"usr/share/doc/pkg/loop", ""},
      {"usr/lib/x86_64-linux-gnu/libz.so.1.3/x", ""},  // a file used as a directory
  };
  for (const Case& c : cases) {
    // A success holds the absolute path under m_root; a refusal is an error, not an empty path.
    const auto resolved = resolveInTree(m_root, c.path);
    if (c.resolved.empty()) {
      EXPECT_FALSE(resolved) << c.path << " -> " << resolved.value_or("");
    } else {
      ASSERT_TRUE(resolved) << c.path << ": " << resolved.error().message;
      EXPECT_EQ(*resolved, c.resolved) << c.path;
    }
  }
}

// Limits are inclusive: the 2048-byte file is refused at a limit of 1024 but read whole at 2048.
// FIFOs, devices and directories are refused as not regular files.
TEST_F(ContainedFile, ReadsOnlyBoundedRegularFiles) {
  const std::string fifo = m_root + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  link("/dev/zero", "zero");
  std::ofstream(m_root + "/big") << std::string(2048, 'x');

  EXPECT_EQ(readRegularFileInTree(m_root, "lib/x86_64-linux-gnu/libz.so.1.3", 1024).value_or(""), "ELF");
  // Refusals are marked as such, so a caller can tell them from a missing file.
  const auto refusedBecause = [](const Result<std::string>& read) {
    // The lambda yields the message only for a refused error. A success or an ordinary failure
    // gives an empty string, whose find returns npos and fails the check.
    return read || !read.error().refused ? std::string() : read.error().message;
  };
  EXPECT_NE(refusedBecause(readRegularFile(fifo, 1024)).find("not a regular file"), std::string::npos);
  EXPECT_NE(refusedBecause(readRegularFile("/dev/zero", 1024)).find("not a regular file"), std::string::npos);
  EXPECT_NE(refusedBecause(readRegularFile(m_root + "/big", 1024)).find("larger than 1024 bytes"), std::string::npos);
  EXPECT_NE(refusedBecause(readRegularFile(m_root + "/usr", 1024)).find("not a regular file"), std::string::npos);
  // The zero link's absolute target is looked up under m_root, where nothing exists.
  EXPECT_FALSE(readRegularFileInTree(m_root, "zero", 1024));  // /dev/zero is not in the tree
  EXPECT_FALSE(readRegularFile(m_root + "/absent", 1024).error().refused);
  EXPECT_EQ(readRegularFile(m_root + "/big", 2048).value_or("").size(), 2048u);
}

// readRegularFileStart returns at most the requested number of bytes. It returns a shorter file
// whole and an empty file as an empty string, and it fails on anything that is not a regular file,
// including a missing path.
TEST_F(ContainedFile, ReadsTheStartOfRegularFilesOnly) {
  const std::string fifo = m_root + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(m_root + "/big") << std::string(2048, 'x');
  std::ofstream(m_root + "/empty");

  EXPECT_EQ(readRegularFileStart(m_root + "/big", 4).value_or(""), "xxxx");
  EXPECT_EQ(readRegularFileStart(m_root + "/usr/lib/x86_64-linux-gnu/libz.so.1.3", 8).value_or("?"), "ELF");
  // The fallback ? separates an empty read from a failure.
  EXPECT_EQ(readRegularFileStart(m_root + "/empty", 8).value_or("?"), "");
  EXPECT_FALSE(readRegularFileStart(fifo, 8));  // refused at once, not waiting for a writer
  EXPECT_FALSE(readRegularFileStart("/dev/zero", 8));
  EXPECT_FALSE(readRegularFileStart(m_root + "/usr", 8));
  EXPECT_FALSE(readRegularFileStart(m_root + "/absent", 8));
}

}  // namespace
}  // namespace platform
