"""surfscan -mode abi: the ABI check of binary packages of the test world with
the real apt, dpkg-deb, nm and abidiff, one package or a change list."""

import json
import os
import re
import subprocess
import unittest

import openpyxl

from support import ScratchTestCase
from surfscan_xlsx_test import ABI_SHEET, NO_CHANGE, WORKBOOK, sheetRows


HEADING = re.compile(r"^(\d+) (Added|Removed) (function|variable) symbols? not referenced by debug info:$")


def symbolSections(report):
    """Returns {"Added function": [names], ...} from abidiff's headings for
    symbols without debug information; each heading's number must match the
    names listed under it."""
    sections, numbers, current = {}, {}, None
    for line in report.splitlines():
        match = HEADING.match(line)
        if match:
            current = "%s %s" % (match.group(2), match.group(3))
            numbers[current] = int(match.group(1))
            sections[current] = []
        elif current and re.match(r"^  \[[AD]\] ", line):
            sections[current].append(line[6:])
        elif line and not line.startswith("  "):
            current = None
    assert numbers == {k: len(v) for k, v in sections.items()}, (numbers, sections)
    return sections


def startsLikeObject(path):
    with open(path, "rb") as f:
        start = f.read(8)
    return start.startswith(b"\x7fELF") or start == b"!<arch>\n"


def nmOnEveryEntry(tree):
    """Returns the files (keys of the real files, links resolved inside the
    tree) that nm -D accepts when asked about every entry, and how many
    entries are, or link to, an ELF or archive file."""
    keys, candidates = set(), 0
    for directory, dirs, files in os.walk(tree):
        for name in dirs + files:
            path = os.path.join(directory, name)
            target = path
            while os.path.islink(target):
                link = os.readlink(target)
                target = tree + link if link.startswith("/") else os.path.join(os.path.dirname(target), link)
            if os.path.isfile(target) and startsLikeObject(target):
                candidates += 1
            if subprocess.run(["nm", "-D", target], capture_output=True).returncode == 0:
                keys.add(os.path.normpath(target)[len(tree):])
    return keys, candidates


def readFile(path):
    with open(path) as f:
        return f.read()


class AbiCheckTest(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]
        self.env = self.apt_env().env
        with open(os.path.join(self.world_dir, "world.json")) as f:
            self.lib = "/usr/lib/%s/" % json.load(f)["multiarch"]

    def surf(self, *args, status=0):
        proc = self.run([self.surfscan] + list(args), env=self.env)
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        return proc.stdout

    def check(self, name, old, new, status=0, extra=()):
        return self.surf("-mode", "abi", "-pkgname", name, "-oldversion", old, "-newversion", new, *extra,
                         status=status)

    def report(self, name, kind):
        path = os.path.join(self.scratch, "report", "abi", name, kind + ".txt")
        return readFile(path) if os.path.exists(path) else None

    def test_sample_library_between_versions_then_workbook(self):
        # strace shows every file the check opens: the build host's debug
        # files (/usr/lib/debug) must never be among them.
        trace = os.path.join(self.scratch, "trace")
        proc = self.run(["strace", "-f", "-qq", "-e", "trace=%file", "-o", trace, self.surfscan,
                         "-mode", "abi", "-pkgname", "libfoo1", "-oldversion", "1.0-1", "-newversion", "1.1-1",
                         "-xlsx", "https://r.example.org/report"],
                        # LeakSanitizer cannot run under ptrace.
                        env=dict(self.env, ASAN_OPTIONS=self.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"))
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertEqual(proc.stdout, "[Warning]  ABI Incompatible: libfoo1 1.0-1 --> 1.1-1 (1 libraries)\n")
        with open(trace) as f:
            opened = f.read()
        self.assertIn("abidiff", opened)
        self.assertNotIn('"/usr/lib/debug', opened)
        # One library under its SONAME libfoo.so.1, though its real file is
        # renamed and moves from /lib to /usr/lib: compared once, its real
        # files named; nothing added or removed.
        oldLib = self.lib.replace("/usr/lib/", "/lib/")
        self.assertIsNone(self.report("libfoo1", "Removed"))
        self.assertIsNone(self.report("libfoo1", "Added"))
        changed = self.report("libfoo1", "Changed")
        self.assertTrue(changed.startswith(
            "[Changed_binary] sources/old/libfoo1_1.0-1%slibfoo.so.1.0.0 --- sources/new/libfoo1_1.1-1%slibfoo.so.1.1.0\n"
            % (oldLib, self.lib)), changed)
        self.assertEqual(changed.count("[Changed_binary] "), 1)
        # The dynamic symbol tables, read apart from abidiff, say what abidiff says.
        sections = symbolSections(changed)
        symbols = self.report("libfoo1", "Symbols")
        self.assertTrue(symbols.startswith("libfoo1 1.0-1 --> 1.1-1\n"), symbols)
        for kind, flag in (("Added function", "Added_function"), ("Removed function", "Removed_function"),
                           ("Added variable", "Added_variable")):
            self.assertEqual(sorted(sections[kind]), sorted(
                line.split()[2] for line in symbols.splitlines() if line.startswith("[%s] libfoo.so.1 " % flag)))
        self.assertLessEqual({"foo_legacy_call", "foo_old_api"}, set(sections["Removed function"]))
        # Public symbols removed without a SONAME change break users.
        self.assertEqual(self.report("libfoo1", "Incompatible"), self.lib + "libfoo.so.1.1.0\n")
        self.assertIn("[Incompatible] libfoo.so.1: %d public symbols removed without a SONAME change\n"
                      % len(sections["Removed function"]), symbols)
        self.assertIsNone(self.report("libfoo1", "Failed"))

        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        link = "https://r.example.org/report/abi/libfoo1/"
        self.assertEqual(sheetRows(book[ABI_SHEET]), {3: {
            "A": ("libfoo1", None),
            "B": ("1.0-1 --> 1.1-1", None),
            "C": (NO_CHANGE, None),
            "D": (NO_CHANGE, None),
            "E": ("新增函数符号:%d个;删除函数符号:%d个;新增变量符号:1个;删除变量符号:0个;" % (
                len(sections["Added function"]), len(sections["Removed function"])), link + "Changed.txt"),
            "F": ("不兼容变动:1个;仅符号", link + "Incompatible.txt"),
        }})
        # The verdict fails the run only when asked to.
        out = self.surf("-mode", "abi", "-pkgname", "libfoo1", "-oldversion", "1.0-1", "-newversion", "1.1-1",
                        "-fail-on-incompatible", status=1)
        self.assertEqual(out, "[Warning]  ABI Incompatible: libfoo1 1.0-1 --> 1.1-1 (1 libraries)\n")

    def test_debug_packages_show_a_layout_change(self):
        # qux is built by debhelper: its library is stripped and only
        # libqux1-dbgsym knows that struct qux_point grew a member before y.
        out = self.check("libqux1", "1.0", "1.1", status=0)
        self.assertEqual(out, "[Warning]  ABI Incompatible: libqux1 1.0 --> 1.1 (1 libraries)\n")
        for side, version in (("old", "1.0"), ("new", "1.1")):
            for package in ("libqux1-dbgsym", "libqux-dev"):
                self.assertTrue(os.path.isfile(os.path.join(
                    self.scratch, "sources", side, "%s_%s_amd64.deb" % (package, version))), package)
        changed = self.report("libqux1", "Changed")
        self.assertIn("1 function with some indirect sub-type change:", changed)
        self.assertIn("type size changed from 64 to 96 (in bits)", changed)
        self.assertIn("'int y' offset changed from 32 to 64 (in bits)", changed)
        symbols = self.report("libqux1", "Symbols")
        self.assertEqual(symbols, (
            "libqux1 1.0 --> 1.1\n"
            "[Library] libqux.so.1: {lib}libqux.so.1.0.0 --- {lib}libqux.so.1.1.0\n"
            "[Added_function] libqux.so.1 qux_depth\n"
            "[Incompatible] libqux.so.1: abidiff reports a changed type layout or parameter list\n"
            "[Symbols_file_added] libqux.so.1 qux_depth@Base\n").format(lib=self.lib))

        # Debug information was used, so the notes do not say "symbols only".
        self.surf("-xlsx", "http://h/r")
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        self.assertEqual(sheetRows(book[ABI_SHEET])[3]["F"],
                         ("不兼容变动:1个", "http://h/r/abi/libqux1/Incompatible.txt"))
        self.check("libqux1", "1.0", "1.1", status=1, extra=["-fail-on-incompatible"])

    def test_failed_comparisons_static_archives_and_debug_headings(self):
        with open(os.path.join(self.scratch, "changes.txt"), "w") as f:
            f.write("Upgrade libfoo-dev 1.0-1 -> 1.1-1\n"
                    "Upgrade bar-plugins 1:2.0 -> 1:2.1\n"
                    "Upgrade libbar2 1:2.0 -> 1:2.1\n")
        out = self.surf("-mode", "abi", "-filename", "changes.txt", "-xlsx", "http://h/r", status=1)
        failure = ("ABI Compare Fail: bar-plugins 1:2.0 --> 1:2.1: %sbar/plugins/broken.so (abidiff: exit status 1)"
                   % self.lib)
        self.assertEqual(out, "[Ok]  ABI Check Success: libfoo-dev 1.0-1 --> 1.1-1\n"
                              "[Warning]  %s\n"
                              "[Warning]  ABI Incompatible: libbar2 1:2.0 --> 1:2.1 (1 libraries)\n" % failure)
        self.assertEqual(readFile(os.path.join(self.scratch, "report", "sourceFail.txt")), failure + "\n")

        # abidiff never sees the static archive (it aborts on it): the symbols
        # its members define are compared. The libfoo.so links dangle inside
        # the package (1.0's absolute one into /lib included): no objects.
        changed = self.report("libfoo-dev", "Changed")
        self.assertTrue(changed.startswith("[Changed_binary] sources/old/libfoo-dev_1.0-1%slibfoo.a --- "
                                           "sources/new/libfoo-dev_1.1-1%slibfoo.a\nStatic archive symbols: "
                                           % (self.lib, self.lib)), changed)
        self.assertIn("  [D] foo_legacy_call\n", changed)
        self.assertIn("  [A] foo_configure\n", changed)
        symbols = self.report("libfoo-dev", "Symbols")
        self.assertIn("[Removed_function] %slibfoo.a foo_legacy_call\n" % self.lib, symbols)
        self.assertIn("[Added_variable] %slibfoo.a foo_abi_revision\n" % self.lib, symbols)
        self.assertNotIn("[Incompatible]", symbols)
        for kind in ("Failed", "Incompatible", "Added", "Removed"):
            self.assertIsNone(self.report("libfoo-dev", kind), kind)
        self.assertEqual(self.report("bar-plugins", "Failed"), self.lib + "bar/plugins/broken.so\n")
        self.assertIn("could not find the ELF symbols", self.report("bar-plugins", "Changed"))

        # libbar2 carries its own debug information: abidiff's headings for
        # it, and bar_open's new parameter makes it incompatible.
        changed = self.report("libbar2", "Changed")
        self.assertIn("\n1 Added function:\n", changed)
        self.assertIn("\n2 functions with some indirect sub-type change:\n", changed)
        self.assertIn("[Incompatible] libbar.so.2: abidiff reports a changed type layout or parameter list\n",
                      self.report("libbar2", "Symbols"))
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        link = "http://h/r/abi/%s/"
        rows = sheetRows(book[ABI_SHEET])
        self.assertEqual(rows[3], {
            "A": ("bar-plugins", None), "B": ("1:2.0 --> 1:2.1", None), "C": (NO_CHANGE, None),
            "D": (NO_CHANGE, None), "E": ("abidiff失败:1个", link % "bar-plugins" + "Changed.txt"),
            "F": ("abidiff失败:1个;仅符号", link % "bar-plugins" + "Failed.txt")})
        self.assertEqual(rows[4], {
            "A": ("libbar2", None), "B": ("1:2.0 --> 1:2.1", None), "C": (NO_CHANGE, None), "D": (NO_CHANGE, None),
            "E": ("新增函数符号:1个;删除函数符号:0个;新增变量符号:0个;删除变量符号:0个;变动函数:2个;变动变量:0个;",
                  link % "libbar2" + "Changed.txt"),
            "F": ("不兼容变动:1个", link % "libbar2" + "Incompatible.txt")})
        self.assertEqual(rows[5]["F"], ("仅符号", link % "libfoo-dev" + "Symbols.txt"))
        self.assertTrue(rows[5]["E"][0].startswith("新增函数符号:"), rows[5])

    def test_objects_are_those_nm_accepts_and_nm_sees_only_object_files(self):
        # Every package of the world, each version checked against itself, so
        # every library (one real file, however many links name it) is
        # compared once and named in Changed.txt.
        with open(os.path.join(self.world_dir, "world.json")) as f:
            binaries = json.load(f)["binaries"]
        checks = [(name, version) for name in sorted(binaries) for version in sorted(binaries[name])]
        with open(os.path.join(self.scratch, "changes.txt"), "w") as f:
            f.writelines("Upgrade %s %s -> %s\n" % (name, version, version) for name, version in checks)
        tools = os.path.join(self.scratch, "tools")
        os.makedirs(tools)
        with open(os.path.join(tools, "nm"), "w") as f:
            # One line per start: the files asked about, separated by tabs.
            f.write('#!/bin/sh\nshift\nIFS="\t"\necho "$*" >> "%s/nm.log"\nexec /usr/bin/nm -D "$@"\n'
                    % self.scratch)
        os.chmod(os.path.join(tools, "nm"), 0o755)
        env = dict(self.env, PATH=tools + os.pathsep + self.env["PATH"])
        proc = self.run([self.surfscan, "-mode", "abi", "-filename", "changes.txt"], env=env)
        self.assertIn(proc.returncode, (0, 1), proc.stdout + proc.stderr)

        candidates, objects = 0, set()
        for name, version in checks:
            with self.subTest(package=name, version=version):
                tree = os.path.join("sources", "old", "%s_%s" % (name, version.split(":")[-1].split("+b")[0]))
                expected, entries = nmOnEveryEntry(os.path.join(self.scratch, tree))
                candidates += 2 * entries
                changed = self.report(name, "Changed") or ""
                found = {line.split(" --- ")[0][len("[Changed_binary] " + tree):]
                         for line in changed.splitlines()
                         if line.startswith("[Changed_binary] " + tree + "/")}
                self.assertEqual(found, expected)
                objects |= {(name, key) for key in found}
        self.assertLessEqual({("libfoo1", self.lib.replace("/usr/lib/", "/lib/") + "libfoo.so.1.0.0"),
                              ("libfoo1", self.lib + "libfoo.so.1.1.0"), ("libfoo-dev", self.lib + "libfoo.a"),
                              ("bar-utils", "/usr/bin/bar-tool")}, objects)
        starts = readFile(os.path.join(self.scratch, "nm.log")).splitlines()
        self.assertLessEqual(len(starts), candidates)
        for path in {path for start in starts for path in start.split("\t")}:
            self.assertTrue(startsLikeObject(os.path.join(self.scratch, path)), path)

    def test_unchanged_object_epoch_and_binnmu_trees(self):
        self.check("bar-utils", "1:2.0", "1:2.1")
        self.assertEqual(self.report("bar-utils", "Changed"),
                         "[Changed_binary] sources/old/bar-utils_2.0/usr/bin/bar-tool --- "
                         "sources/new/bar-utils_2.1/usr/bin/bar-tool\nthere is no changes.\n\n")
        self.assertIsNone(self.report("bar-utils", "Added"))
        self.assertIsNone(self.report("bar-utils", "Removed"))

        # A one-digit binNMU unpacks into the tree of its base version; the
        # package file is the one of the requested version.
        self.check("libbar2", "1:2.0+b1", "1:2.1")
        self.assertTrue(os.path.isfile(os.path.join(
            self.scratch, "sources/old/libbar2_2.0", self.lib.lstrip("/"), "libbar.so.2")))
        changed = self.report("libbar2", "Changed")
        self.assertIn("[A] 'function long int bar_status(int)'", changed)

        # Running the same check again extracts into the same trees and appends.
        self.check("bar-utils", "1:2.0", "1:2.1")
        self.assertEqual(self.report("bar-utils", "Changed").count("there is no changes.\n\n"), 2)

    def test_documentation_only_package_leaves_only_the_label(self):
        out = self.check("libfoo-doc", "1.0-1", "1.1-1")
        self.assertEqual(out, "[Ok]  ABI Check Success: libfoo-doc 1.0-1 --> 1.1-1\n")
        self.assertEqual(os.listdir(os.path.join(self.scratch, "report", "abi", "libfoo-doc")), ["Symbols.txt"])
        self.assertEqual(self.report("libfoo-doc", "Symbols"), "libfoo-doc 1.0-1 --> 1.1-1\n")

    def test_failed_fetch_and_refused_names(self):
        cases = [  # name, old, new, file that the still-run old fetch leaves
            ("libfoo1", "1.0-1", "9.9-1", "sources/old/libfoo1_1.0-1_amd64.deb"),
            ("../../escape", "1.0-1", "1.1-1", None),
            ("libfoo1", "1.0-1", "1.1-1 ", "sources/old/libfoo1_1.0-1_amd64.deb"),
        ]
        lines = []
        for name, old, new, left in cases:
            with self.subTest(name=name, new=new):
                label = "%s %s --> %s" % (name, old, new)
                out = self.check(name, old, new, status=1)
                self.assertEqual(out, "[Warning]  ABI DownloadDeb Fail: %s\n" % label)
                lines.append("ABI DownloadDeb Fail: %s\n" % label)
                if left:
                    self.assertTrue(os.path.isfile(os.path.join(self.scratch, left)))
        self.assertEqual(readFile(os.path.join(self.scratch, "report", "sourceFail.txt")), "".join(lines))
        self.assertEqual(os.listdir(os.path.join(self.scratch, "report", "abi")), [])
        self.assertEqual(sorted(os.listdir(self.scratch)), ["apt", "report", "sources"])

    def test_change_list_checks_single_blank_upgrade_lines_in_order(self):
        with open(os.path.join(self.scratch, "changes.txt"), "w") as f:
            f.write("Install baz 3.2\n"
                    "Upgrade bar-utils 1:2.0 -> 1:2.1\n"
                    "\n"
                    "Upgrade  libfoo1 1.0-1 -> 1.1-1\n"        # doubled blank: ignored
                    "Upgrade libfoo1\t1.0-1 -> 1.1-1\n"        # a tab is no separator
                    "Remove libfoo-dev 1.0-1 -> 1.1-1\n"
                    "Upgrade libfoo-doc 1.0-1 -> 1.1-1\n"
                    "Upgrade libfoo-doc 1.0-1 -> 1.1-1\r\n")   # a CRLF line end reads as any other
        proc = self.runBytes([self.surfscan, "-mode", "abi", "-filename", "changes.txt", "-xlsx", "http://h/r"],
                             env=self.env)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertEqual(proc.stdout.decode(),
                         "[Ok]  ABI Check Success: bar-utils 1:2.0 --> 1:2.1\n"
                         "[Ok]  ABI Check Success: libfoo-doc 1.0-1 --> 1.1-1\n"
                         "[Ok]  ABI Check Success: libfoo-doc 1.0-1 --> 1.1-1\n")
        self.assertEqual(sorted(os.listdir(os.path.join(self.scratch, "report", "abi"))),
                         ["bar-utils", "libfoo-doc"])
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        self.assertEqual(sheetRows(book[ABI_SHEET])[4]["E"], (NO_CHANGE, None))

    def test_unreadable_change_list_still_builds_workbook(self):
        os.makedirs(os.path.join(self.scratch, "changes"))
        # No check ran, so the workbook keeps only its headers and then finds
        # no report directory, as in any directory where nothing was checked.
        out = self.surf("-mode", "abi", "-filename", "changes", "-xlsx", "http://h/r", status=1)
        self.assertEqual(out, "changes  read Error.\n"
                              "[Error]  open report/api: No such file or directory\n程序退出.\n")
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        self.assertEqual(sheetRows(book[ABI_SHEET]), {})


if __name__ == "__main__":
    unittest.main()
