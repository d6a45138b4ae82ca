/*
 * Tests findObjects, which walks an unpacked package tree. It returns the tree's objects keyed by
 * pairing key, each with its tree path and the real file to read, plus one set of ElfFacts per
 * real file. Links are followed only inside the tree. Which files count as objects is checked
 * against what nm -D accepts. Through pairingKey, names under the merged-/usr directories such as
 * /lib collapse onto their /usr path.
 */
#include "surfscan/abi_objects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

#include "abi_test_support.h"

namespace {

namespace fs = std::filesystem;

// Tells whether "nm -D" alone accepts the file: the test of an object the
// check held before it read objects with libelf, and still must agree with.
bool nmAccepts(const fs::path& path) {
  // Only whether nm succeeded matters; its output is ignored.
  platform::ProcessRequest request;
  request.argv = {"nm", "-D", path.string()};
  return platform::runProcess(request).succeeded();
}

// Writes a copy of the file at from to to with bytes replaced at offsets.
void patchCopy(const fs::path& from, const fs::path& to, const std::map<std::size_t, std::string>& patches) {
  // Patches are applied in offset order and keep the file length. A failing ASSERT_LE returns only
  // from this helper, in which case the copy is never written.
  std::string content = abi_test::readFile(from);
  for (const auto& [offset, bytes] : patches) {
    ASSERT_LE(offset + bytes.size(), content.size());
    content.replace(offset, bytes.size(), bytes);
  }
  abi_test::writeFile(to, content);
}

// The three names of libfoo.so.1.0.0 stay separate objects, all read from the one real file. The
// host link, the escaping link, the dangling link, the directory link, the fake .so, the README
// and the FIFO give no object.
TEST(AbiObjects, LinksResolveInsideTheTreeAndEachFileIsReadOnce) {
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
  abi_test::writeFile(tree / "usr/share/doc/libfoo1/README", "text\n");
  ASSERT_EQ(::mkfifo((lib / "pipe.so").c_str(), 0600), 0);  // must not hang the walk

  // Keys are pairing keys. Each value holds the tree path, then the path on disk after links are
  // resolved.
  const ObjectSet expected = {
      {"/usr/lib/plugins/deep/plugin.so",
       {"/usr/lib/plugins/deep/plugin.so", tree.string() + "/usr/lib/plugins/deep/plugin.so"}},
      {"/usr/lib/x86_64-linux-gnu/libfoo.a", {"/usr/lib/x86_64-linux-gnu/libfoo.a", libDir + "libfoo.a"}},
      {"/usr/lib/x86_64-linux-gnu/libfoo.so", {"/usr/lib/x86_64-linux-gnu/libfoo.so", libDir + "libfoo.so.1.0.0"}},
      {"/usr/lib/x86_64-linux-gnu/libfoo.so.1", {"/usr/lib/x86_64-linux-gnu/libfoo.so.1", libDir + "libfoo.so.1.0.0"}},
      {"/usr/lib/x86_64-linux-gnu/libfoo.so.1.0.0",
       {"/usr/lib/x86_64-linux-gnu/libfoo.so.1.0.0", libDir + "libfoo.so.1.0.0"}},
  };
  const TreeObjects found = findObjects(tree.string());
  ASSERT_EQ(found.objects.size(), expected.size());
  for (const auto& [pairing, object] : expected) {
    ASSERT_EQ(found.objects.count(pairing), 1U) << pairing;
    EXPECT_EQ(found.objects.at(pairing).key, object.key);
    EXPECT_EQ(found.objects.at(pairing).path, object.path);
  }
  // The three names of libfoo.so.1.0.0 are one file with one set of facts.
  std::vector<std::string> files;
  // Facts are keyed by real path, so the three names of libfoo.so.1.0.0 share one entry, while the
  // archive and the plugin get their own.
  for (const auto& [path, facts] : found.facts) {
    files.push_back(path);
  }
  EXPECT_EQ(files, (std::vector<std::string>{tree.string() + "/usr/lib/plugins/deep/plugin.so", libDir + "libfoo.a",
                                             libDir + "libfoo.so.1.0.0"}));
  EXPECT_EQ(found.facts.at(libDir + "libfoo.so.1.0.0").symbols.size(), 1U);
}

// The files the check takes for objects are those nm -D accepts: any ELF file
// whose section headers lie inside it, whatever its type or machine, and any
// archive, whatever its members.
TEST(AbiObjects, ObjectsAreTheFilesNmAccepts) {
  auto scratch = abi_test::scratch();
  const fs::path tree = fs::path(scratch.path()) / "tree";
  abi_test::buildSharedObject(tree / "good.so", "int f(void) { return 1; }\n");
  // Compiling /dev/null gives a relocatable object with no code, which still counts. The
  // half-length copy, the 64-byte header-only copy and the file that merely starts with the ELF
  // magic must all be rejected.
  abi_test::runTool({"gcc", "-c", "-x", "c", "-o", (tree / "relocatable.o").string(), "/dev/null"});
  const std::string whole = abi_test::readFile(tree / "good.so");
  abi_test::writeFile(tree / "truncated.so", whole.substr(0, whole.size() / 2));
  abi_test::writeFile(tree / "header-only.so", whole.substr(0, 64));
  abi_test::writeFile(tree / "fake-elf.so",
                      "\x7f"
                      "ELF but nothing more\n");
  // ELF64 header fields: e_ident[EI_CLASS] at 4, e_machine at 18, e_shoff at
  // 40, e_shnum at 60, e_shstrndx at 62.
  patchCopy(tree / "good.so", tree / "aarch64.so", {{18, std::string("\xb7\x00", 2)}});
  // An invalid class byte makes the file unreadable as ELF, and it is rejected.
  patchCopy(tree / "good.so", tree / "bad-class.so", {{4, "\x09"}});
  // Zeroing e_shoff and the four bytes of e_shnum and e_shstrndx declares no section headers at
  // all, which nm still accepts.
  patchCopy(tree / "good.so", tree / "no-section-headers.so", {{40, std::string(8, '\0')}, {60, std::string(4, '\0')}});
  // Sets a large section header offset that lies beyond the file's end, so the file is rejected.
  patchCopy(tree / "good.so", tree / "past-the-end.so", {{40, "\xff\xff\xff\x7f"}});
  // The archive magic alone makes an archive with no members, and it is accepted. An archive whose
  // only member is text is accepted as well.
  abi_test::writeFile(tree / "empty.a", "!<arch>\n");
  abi_test::writeFile(tree / "member.txt", "text\n");
  abi_test::runTool({"ar", "rcD", (tree / "text-only.a").string(), (tree / "member.txt").string()});

  const std::set<std::string> expected = {"/aarch64.so",    "/empty.a",    "/good.so", "/no-section-headers.so",
                                          "/relocatable.o", "/text-only.a"};
  std::set<std::string> found;
  for (const auto& [pairing, object] : findObjects(tree.string()).objects) {
    found.insert(object.key);
  }
  EXPECT_EQ(found, expected);
  // Every fixture file, including the rejected ones, is checked against nm -D so that the two keep
  // agreeing.
  for (const auto& entry : fs::directory_iterator(tree)) {
    const std::string key = "/" + entry.path().filename().string();
    EXPECT_EQ(nmAccepts(entry.path()), expected.count(key) == 1) << key;
  }
}

// The /lib, /lib64, /lib32, /libx32, /bin and /sbin prefixes map onto /usr. A directory that only
// starts with those letters, such as /libexec or /binaries, keeps its path, as does any other
// path.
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
  // When both /lib and /usr/lib hold libz.so.1, the one object keeps the /usr key. An object found
  // only under /lib still pairs under /usr but keeps its /lib key.
  abi_test::buildSharedObject(tree / "lib/x86_64-linux-gnu/libz.so.1", "int z(void) { return 1; }\n");
  abi_test::buildSharedObject(tree / "usr/lib/x86_64-linux-gnu/libz.so.1", "int z(void) { return 2; }\n");
  abi_test::buildSharedObject(tree / "lib/x86_64-linux-gnu/libonly.so.1", "int o(void) { return 3; }\n");
  const ObjectSet found = findObjects(tree.string()).objects;
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found.at("/usr/lib/x86_64-linux-gnu/libz.so.1").key, "/usr/lib/x86_64-linux-gnu/libz.so.1");
  EXPECT_EQ(found.at("/usr/lib/x86_64-linux-gnu/libonly.so.1").key, "/lib/x86_64-linux-gnu/libonly.so.1");
}

// Neither a tree without objects nor a missing directory is an error; both give an empty set.
TEST(AbiObjects, TreeWithoutObjectsOrMissingTreeGivesEmptySet) {
  auto scratch = abi_test::scratch();
  abi_test::writeFile(std::filesystem::path(scratch.path()) / "doc/usr/share/doc/x/copyright", "c\n");
  EXPECT_TRUE(findObjects(scratch.path() + "/doc").objects.empty());
  EXPECT_TRUE(findObjects(scratch.path() + "/absent").objects.empty());
}

}  // namespace
