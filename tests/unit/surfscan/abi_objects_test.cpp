#include "surfscan/abi_objects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "abi_test_support.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// Puts a pass-through nm first on PATH that logs, one line per start, the
// files it is asked about.
class CountedNm {
public:
  explicit CountedNm(const fs::path& directory) : m_log(directory / "nm.log") {
    const char* path = std::getenv("PATH");
    m_oldPath = path != nullptr ? path : "/usr/bin:/bin";
    const fs::path script = directory / "bin/nm";
    abi_test::writeFile(
        script, "#!/bin/sh\nshift\nIFS='\t'\necho \"$*\" >> '" + m_log.string() + "'\nexec /usr/bin/nm -D \"$@\"\n");
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("PATH", ((directory / "bin").string() + ":" + m_oldPath).c_str(), 1);
  }
  ~CountedNm() { ::setenv("PATH", m_oldPath.c_str(), 1); }
  CountedNm(const CountedNm&) = delete;
  CountedNm& operator=(const CountedNm&) = delete;

  // Returns how many times nm was started.
  std::size_t starts() const { return runs().size(); }

  // Returns the files nm was asked about, sorted, each once.
  std::vector<std::string> asked() const {
    std::set<std::string> paths;
    for (const std::string& run : runs()) {
      for (const std::string& path : platform::splitAt(run, '\t')) {
        paths.insert(path);
      }
    }
    return {paths.begin(), paths.end()};
  }

private:
  std::vector<std::string> runs() const {
    return platform::splitLines(abi_test::readFile(m_log), platform::LastPiece::DropIfEmpty);
  }

  fs::path m_log;
  std::string m_oldPath;
};

TEST(AbiObjects, LinksResolveInsideTheTreeAndNmIsAskedOnlyAboutObjectFiles) {
  auto scratch = abi_test::scratch();
  const fs::path root = scratch.path();
  const fs::path tree = root / "libfoo1_1.0";
  const fs::path lib = tree / "usr/lib/x86_64-linux-gnu";
  const std::string libDir = lib.string() + "/";
  abi_test::buildSharedObject(lib / "libfoo.so.1.0.0", "int foo(void) { return 1; }\n");
  abi_test::buildSharedObject(tree / "usr/lib/plugins/deep/plugin.so", "int plugin(void) { return 2; }\n");
  abi_test::buildStaticArchive(lib / "libfoo.a", "int foo(void) { return 1; }\n");
  abi_test::buildSharedObject(root / "host/libhost.so", "int host(void) { return 3; }\n");
  fs::create_symlink("libfoo.so.1.0.0", lib / "libfoo.so.1");
  fs::create_symlink("/usr/lib/x86_64-linux-gnu/libfoo.so.1", lib / "libfoo.so");  // absolute, taken from the root
  fs::create_symlink(root / "host/libhost.so", lib / "libhost.so");                // a file of the host
  fs::create_symlink("../../../../host/libhost.so", lib / "escape.so");            // climbs out of the tree
  fs::create_symlink("missing.so", lib / "dangling.so");
  fs::create_symlink("../plugins", lib / "plugins");  // a directory is no object
  abi_test::writeFile(lib / "libfake.so", "not an object\n");
  abi_test::writeFile(lib / "fake-elf.so",
                      "\x7f"
                      "ELF but nothing more\n");
  abi_test::writeFile(tree / "usr/share/doc/libfoo1/README", "text\n");
  ASSERT_EQ(::mkfifo((lib / "pipe.so").c_str(), 0600), 0);  // must not hang the walk

  CountedNm nm(root);
  const ObjectSet expected = {
      {"/usr/lib/plugins/deep/plugin.so",
       {"/usr/lib/plugins/deep/plugin.so", tree.string() + "/usr/lib/plugins/deep/plugin.so"}},
      {"/usr/lib/x86_64-linux-gnu/libfoo.a", {"/usr/lib/x86_64-linux-gnu/libfoo.a", libDir + "libfoo.a"}},
      {"/usr/lib/x86_64-linux-gnu/libfoo.so", {"/usr/lib/x86_64-linux-gnu/libfoo.so", libDir + "libfoo.so.1.0.0"}},
      {"/usr/lib/x86_64-linux-gnu/libfoo.so.1", {"/usr/lib/x86_64-linux-gnu/libfoo.so.1", libDir + "libfoo.so.1.0.0"}},
      {"/usr/lib/x86_64-linux-gnu/libfoo.so.1.0.0",
       {"/usr/lib/x86_64-linux-gnu/libfoo.so.1.0.0", libDir + "libfoo.so.1.0.0"}},
  };
  const ObjectSet found = findNmBinary(tree.string());
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [pairing, object] : expected) {
    ASSERT_EQ(found.count(pairing), 1U) << pairing;
    EXPECT_EQ(found.at(pairing).key, object.key);
    EXPECT_EQ(found.at(pairing).path, object.path);
  }
  // Only files that start like objects; the three names of libfoo.so.1.0.0
  // are one file. fake-elf.so makes a run fail, so the run is repeated on
  // halves until each file has its own answer.
  const std::vector<std::string> asked = {
      tree.string() + "/usr/lib/plugins/deep/plugin.so",
      libDir + "fake-elf.so",
      libDir + "libfoo.a",
      libDir + "libfoo.so.1.0.0",
  };
  EXPECT_EQ(nm.asked(), asked);
  EXPECT_EQ(nm.starts(), 5U);  // all four, two halves, then the half holding fake-elf.so file by file
}

TEST(AbiObjects, OneNmRunAnswersForManyObjects) {
  auto scratch = abi_test::scratch();
  const fs::path tree = fs::path(scratch.path()) / "gconv";
  abi_test::buildSharedObject(tree / "module0.so", "int gconv(void) { return 0; }\n");
  for (int i = 1; i < 200; ++i) {
    fs::copy_file(tree / "module0.so", tree / ("module" + std::to_string(i) + ".so"));
  }
  abi_test::writeFile(tree / "gconv-modules", "module text\n");
  CountedNm nm(scratch.path());
  EXPECT_EQ(findNmBinary(tree.string()).size(), 200U);
  EXPECT_EQ(nm.starts(), 2U);  // batches of at most 128 files
  EXPECT_EQ(nm.asked().size(), 200U);
}

TEST(AbiObjects, MergedUsrAliasesAreOneObjectUnderTheUsrKey) {
  const struct {
    const char* key;
    const char* pairing;
  } cases[] = {
      {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"},
      {"/lib64/ld-linux-x86-64.so.2", "/usr/lib64/ld-linux-x86-64.so.2"},
      {"/lib32/libc.so.6", "/usr/lib32/libc.so.6"},
      {"/libx32/libc.so.6", "/usr/libx32/libc.so.6"},
      {"/bin/bash", "/usr/bin/bash"},
      {"/sbin/ldconfig", "/usr/sbin/ldconfig"},
      {"/usr/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"},
      {"/libexec/helper", "/libexec/helper"},
      {"/binaries/tool", "/binaries/tool"},
      {"/opt/lib/libx.so", "/opt/lib/libx.so"},
      {"/usr/local/lib/libx.so", "/usr/local/lib/libx.so"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pairingKey(c.key), c.pairing) << c.key;
  }

  auto scratch = abi_test::scratch();
  const fs::path tree = fs::path(scratch.path()) / "zlib1g";
  abi_test::buildSharedObject(tree / "lib/x86_64-linux-gnu/libz.so.1", "int z(void) { return 1; }\n");
  abi_test::buildSharedObject(tree / "usr/lib/x86_64-linux-gnu/libz.so.1", "int z(void) { return 2; }\n");
  abi_test::buildSharedObject(tree / "lib/x86_64-linux-gnu/libonly.so.1", "int o(void) { return 3; }\n");
  const ObjectSet found = findNmBinary(tree.string());
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found.at("/usr/lib/x86_64-linux-gnu/libz.so.1").key, "/usr/lib/x86_64-linux-gnu/libz.so.1");
  EXPECT_EQ(found.at("/usr/lib/x86_64-linux-gnu/libonly.so.1").key, "/lib/x86_64-linux-gnu/libonly.so.1");
}

TEST(AbiObjects, TreeWithoutObjectsOrMissingTreeGivesEmptySet) {
  auto scratch = abi_test::scratch();
  abi_test::writeFile(std::filesystem::path(scratch.path()) / "doc/usr/share/doc/x/copyright", "c\n");
  EXPECT_TRUE(findNmBinary(scratch.path() + "/doc").empty());
  EXPECT_TRUE(findNmBinary(scratch.path() + "/absent").empty());
}

}  // namespace
