"""The Debian package: built with dpkg-buildpackage from a copy of the source
tree, unpacked with dpkg -x into a scratch root, and its programs, manual
pages and control fields checked there.

The build is the expensive part, so it runs once for the whole suite, in
its own scratch directory: the working tree of the checkout is never
touched (dpkg-buildpackage writes obj-*/ and debian/ files into the tree it
builds and its results beside it)."""

import glob
import os
import re
import shutil
import subprocess
import sys
import unicodedata
import unittest

SOURCE_DIR = os.environ.get("KIT_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRATCH = os.path.abspath(os.environ.get("KIT_SCRATCH_ROOT") or os.path.join(
    SOURCE_DIR, "build", "test-scratch", "package"))

PROGRAMS = ("surfscan", "pkgledger", "imgdelta")

# Every outside program the kit runs, by the package that ships it
# (dpkg-dev: apt source unpacks with dpkg-source).
OUTSIDE_TOOL_PACKAGES = ("apt", "dpkg", "dpkg-dev", "universal-ctags", "abigail-tools",
                         "cpp", "genisoimage", "sudo", "mount")

# Never copied into the package build: build trees, demo output, VCS data.
IGNORED_TOP_LEVEL = re.compile(r"^(build[^/]*|demo|obj-[^/]*|\.git)(/|$)")


def sourceFiles(root):
    """Lists the files of the source tree relative to root: the files git
    tracks plus the untracked ones it does not ignore, or, outside a git
    checkout, every file but build trees and demo output."""
    try:
        listed = subprocess.run(
            ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            capture_output=True, check=True).stdout.decode("utf-8")
        names = [name for name in listed.split("\0") if name]
    except (OSError, subprocess.CalledProcessError):
        names = []
        for directory, subdirs, files in os.walk(root):
            relative = os.path.relpath(directory, root)
            relative = "" if relative == "." else relative + "/"
            subdirs[:] = [d for d in subdirs if not IGNORED_TOP_LEVEL.match(relative + d)]
            names.extend(relative + f for f in files)
    return [name for name in names
            if not IGNORED_TOP_LEVEL.match(name) and os.path.lexists(os.path.join(root, name))]


def copyTree(root, target):
    for name in sourceFiles(root):
        destination = os.path.join(target, name)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        shutil.copy2(os.path.join(root, name), destination, follow_symlinks=False)


def buildEnvironment():
    env = dict(os.environ)
    # A make or ctest of the caller must not hand its job server or flags to
    # the package build.
    for name in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES", "CTEST_PARALLEL_LEVEL"):
        env.pop(name, None)
    # The unit tests already run in the suite itself (with sanitizers); the
    # package build skips them here to halve its time on two cores.
    env["DEB_BUILD_OPTIONS"] = "nocheck parallel=%d" % min(2, os.cpu_count() or 1)
    env["LC_ALL"] = "C.UTF-8"
    return env


def displayWidth(line):
    """Counts the terminal columns of a line: wide (CJK) characters take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


class PackageTest(unittest.TestCase):
    deb = None
    root = None

    @classmethod
    def setUpClass(cls):
        shutil.rmtree(SCRATCH, ignore_errors=True)
        source = os.path.join(SCRATCH, "release-kit")
        os.makedirs(source)
        copyTree(SOURCE_DIR, source)
        log_path = os.path.join(SCRATCH, "dpkg-buildpackage.log")
        with open(log_path, "wb") as log:
            built = subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=source,
                                   env=buildEnvironment(), stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)
        if built.returncode != 0:
            with open(log_path, encoding="utf-8", errors="replace") as log:
                tail = log.read()[-6000:]
            raise AssertionError("dpkg-buildpackage exited %d; log %s ends:\n%s"
                                 % (built.returncode, log_path, tail))
        debs = [path for path in glob.glob(os.path.join(SCRATCH, "release-kit_*.deb"))]
        if len(debs) != 1:
            raise AssertionError("expected one release-kit .deb, found %r" % debs)
        cls.deb = debs[0]
        cls.root = os.path.join(SCRATCH, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        # The build tree is large and the package, its unpacked root and the
        # build log say what went wrong; a failed build (setUpClass) keeps it.
        shutil.rmtree(os.path.join(SCRATCH, "release-kit"), ignore_errors=True)
        print("\npackage scratch: %s" % SCRATCH, file=sys.stderr)

    def installed(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def controlField(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True,
                              encoding="utf-8", check=True).stdout.strip()

    def test_installs_programs_manual_pages_and_documents(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                binary = self.installed("/usr/bin/" + program)
                self.assertTrue(os.path.isfile(binary) and os.access(binary, os.X_OK), binary)
                self.assertTrue(os.path.isfile(self.installed("/usr/share/man/man1/%s.1.gz" % program)))
        doc = self.installed("/usr/share/doc/release-kit")
        for document in ("README.md", "ARCHITECTURE.md"):
            with self.subTest(document=document):
                self.assertTrue(glob.glob(os.path.join(doc, document + "*")), os.listdir(doc))
        self.assertTrue(os.path.isfile(os.path.join(doc, "copyright")))

    def test_depends_names_every_outside_tool_and_the_shared_libraries(self):
        depends = self.controlField("Depends")
        self.assertNotIn("${", depends)
        names = {re.split(r"[\s(:]", alternative.strip())[0]
                 for item in depends.split(",") for alternative in item.split("|")}
        for package in OUTSIDE_TOOL_PACKAGES:
            with self.subTest(package=package):
                self.assertIn(package, names)
        # ${shlibs:Depends} was filled in from the programs' own links.
        for library in ("libc6", "libstdc++6", "libapt-pkg", "libzip", "libpugixml", "libyaml-cpp"):
            with self.subTest(library=library):
                self.assertTrue(any(name.startswith(library) for name in names), depends)

    def test_installed_programs_print_their_help(self):
        work = os.path.join(SCRATCH, "help-work")
        os.makedirs(work, exist_ok=True)
        cases = [
            # program and arguments, stream that carries the help, its first line
            (["surfscan", "-h"], "stderr", "Usage : "),
            (["surfscan", "--help"], "stderr", "Usage : "),
            (["pkgledger", "-h"], "stderr", "Usage:"),
            (["imgdelta"], "stdout", "预装列表检查工具:"),
        ]
        for argv, stream, first_line in cases:
            with self.subTest(argv=argv):
                result = subprocess.run([self.installed("/usr/bin/" + argv[0])] + argv[1:], cwd=work,
                                        capture_output=True, encoding="utf-8", stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(getattr(result, stream).split("\n")[0], first_line)
        # Help runs nothing and writes nothing.
        self.assertEqual(os.listdir(work), [])

    def test_installed_manual_pages_render_without_warnings(self):
        # Texts that only render when the page's UTF-8 reaches groff intact.
        expected = {
            "surfscan": ["SURFSCAN_APT_TOOL", "api检查报告.xlsx", "EXIT STATUS"],
            "pkgledger": ["report.yaml", "getLicenses_", "EXIT STATUS"],
            "imgdelta": ["IMGDELTA_PASSWORD", "镜像预装包报告.xlsx", "新增／删除软件原因备注"],
        }
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="")
        for program in PROGRAMS:
            with self.subTest(program=program):
                page = self.installed("/usr/share/man/man1/%s.1.gz" % program)
                result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                        encoding="utf-8", env=env, stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                text = re.sub(r".\x08", "", result.stdout)
                for line in text.splitlines():
                    self.assertLessEqual(displayWidth(line), 80, line)
                for needle in expected[program]:
                    self.assertIn(needle, text)

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_no_errors(self):
        result = subprocess.run(["lintian", "--tag-display-limit", "0", self.deb], capture_output=True,
                                encoding="utf-8", stdin=subprocess.DEVNULL)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], result.stdout)


if __name__ == "__main__":
    unittest.main()
