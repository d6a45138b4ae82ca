"""The sample world answers the real apt tools the way the programs expect."""

import json
import os
import shutil
import unittest

from support import ScratchTestCase
from world.apt import AptEnvironment


class WorldSmokeTest(ScratchTestCase):
    def setUp(self):
        super().setUp()
        if not self.world_dir:
            self.skipTest("KIT_WORLD_DIR is not set")
        with open(os.path.join(self.world_dir, "world.json")) as f:
            self.world = json.load(f)
        self.env = self.apt_env().env

    def tool(self, *argv, cwd=None):
        proc = self.run(list(argv), cwd=cwd, env=self.env)
        self.assertEqual(proc.returncode, 0, "%s\n%s%s" % (argv, proc.stdout, proc.stderr))
        return proc.stdout

    def test_fetch_source_leaves_descriptor_and_tree(self):
        cases = [  # request, descriptor, tree, a file that only this version has
            ("libfoo=1.0-1", "libfoo_1.0-1.dsc", "libfoo-1.0", "include/foo/legacy.h"),
            ("libfoo=1.1-1", "libfoo_1.1-1.dsc", "libfoo-1.1", "third_party/.licenses/COPYING.GPL"),
            ("bar=1:2.0", "bar_2.0.dsc", "bar-2.0", "debian/copyright"),
            ("baz=3.2", "baz_3.2.dsc", "baz-3.2", "baz.c"),
        ]
        for request, dsc, tree, member in cases:
            with self.subTest(request=request):
                where = os.path.join(self.scratch, request.replace(":", "_"))
                os.makedirs(where)
                self.tool("apt", "source", request, cwd=where)
                self.assertTrue(os.path.isfile(os.path.join(where, dsc)))
                self.assertTrue(os.path.isfile(os.path.join(where, tree, member)))
        self.assertFalse(os.path.exists(
            os.path.join(self.scratch, "libfoo=1.1-1", "libfoo-1.1", "include/foo/legacy.h")))

    def test_download_names_file_as_apt_does(self):
        cases = [("libfoo1=1.1-1", "libfoo1_1.1-1_amd64.deb"),
                 ("libbar2=1:2.0+b1", "libbar2_1%3a2.0+b1_amd64.deb"),
                 ("foo-common=1.0-1", "foo-common_1.0-1_all.deb")]
        for request, name in cases:
            with self.subTest(request=request):
                self.tool("apt", "download", request)
                self.assertTrue(os.path.isfile(os.path.join(self.scratch, name)))
        listing = self.tool("dpkg", "-c", os.path.join(self.scratch, "libfoo1_1.1-1_amd64.deb"))
        members = [line.split()[5] for line in listing.splitlines()]
        ma = self.world["multiarch"]
        self.assertIn("./usr/lib/%s/libfoo.so.1.1.0" % ma, members)
        self.assertIn("./usr/lib/%s/libfoo.so.1" % ma, members)

    def test_show_and_showsrc_answer_from_the_local_repository(self):
        src = self.tool("apt-cache", "showsrc", "libfoo")
        stanza = src.split("\n\n")[0]
        for line in ("Package: libfoo",
                     "Binary: libfoo1, libfoo-dev, foo-common, libfoo-doc",
                     "Maintainer: Foo Maintainer <foo@example.org>",
                     "Build-Depends: debhelper-compat (= 13), libbar-dev (>= 2.0)",
                     "Build-Depends-Indep: doxygen",
                     "Homepage: https://example.org/libfoo"):
            self.assertIn(line + "\n", stanza)
        show = self.tool("apt", "show", "libfoo1").split("\n\n")[0]
        self.assertIn("Source: libfoo\n", show)
        self.assertIn("Depends: foo-common (= 1.1-1), libbar2 (>= 1:2.0)\n", show)
        self.assertIn("Source: bar (1:2.0)\n", self.tool("apt-cache", "show", "libbar2=1:2.0+b1"))
        self.assertIn("Source: baz (3.2)\n", self.tool("apt-cache", "show", "baz=3.2+b1"))
        # Nothing outside the test repository is visible.
        self.assertNotEqual(self.run(["apt-cache", "show", "libc6"], env=self.env).returncode, 0)

    def test_every_dependency_can_be_looked_up(self):
        names = set()
        for versions in self.world["binaries"].values():
            for info in versions.values():
                for item in filter(None, info["depends"].split(", ")):
                    names.add(item.split()[0])
        self.assertIn("libbar2", names)
        for name in sorted(names):
            with self.subTest(name=name):
                self.tool("apt-cache", "show", name)

    def test_library_interfaces_really_differ_between_versions(self):
        for pkg, old, new, lib, expected in (
                ("libfoo1", "1.0-1", "1.1-1", "libfoo.so.1", ["foo_legacy_call", "foo_reset"]),
                ("libbar2", "1:2.0", "1:2.1", "libbar.so.2",
                 ["bar_status", "parameter 2 of type 'int' was added"])):
            with self.subTest(pkg=pkg):
                trees = []
                for version in (old, new):
                    info = self.world["binaries"][pkg][version]
                    tree = os.path.join(self.scratch, "%s_%s" % (pkg, version))
                    self.tool("dpkg-deb", "-X", os.path.join(self.world["repo"], info["pool_file"]), tree)
                    # libfoo1 1.0 keeps its library in /lib, 1.1 in /usr/lib.
                    [path] = [p for p in info["shared_objects"] if os.path.basename(p) == lib]
                    trees.append(tree + path)
                proc = self.run(["abidiff"] + trees)
                self.assertTrue(proc.returncode & 4, proc.stdout + proc.stderr)
                for text in expected:
                    self.assertIn(text, proc.stdout)

    def test_apt_environment_fails_loudly_on_a_broken_world(self):
        missing = os.path.join(self.scratch, "no-world")
        with self.assertRaisesRegex(RuntimeError, "no test repository at .*no-world"):
            AptEnvironment(missing, os.path.join(self.scratch, "a"))
        broken = os.path.join(self.scratch, "broken")
        shutil.copytree(os.path.join(self.world_dir, "repo"), os.path.join(broken, "repo"))
        with open(os.path.join(broken, "repo/dists/stable/main/binary-amd64/Packages"), "a") as f:
            f.write("\n")
        with self.assertRaisesRegex(RuntimeError, "(?s)apt-get update failed.*Hash Sum mismatch"):
            AptEnvironment(broken, os.path.join(self.scratch, "b"))


if __name__ == "__main__":
    unittest.main()
