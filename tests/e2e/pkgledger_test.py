"""pkgledger against the test world's apt repository, with the real apt-cache
and apt; every report is read back by an independent reader."""

import json
import os
import re
import shutil
import stat
import subprocess
import zipfile

import openpyxl
import yaml

from support import ScratchTestCase
from world.apt import AptEnvironment

PKGLEDGER = os.environ.get("KIT_PKGLEDGER", "")

USAGE = ("Usage:\n\tpkgledger [-h] [-filename filename] [-jobs N] [-output yaml/json/xlsx/spdx/cyclonedx]\n"
         "\tpkgledger [-output json/xlsx] -diff OLD NEW\n\n"
         "Options:\n"
         "  -diff string\n    \tthis inventory compared with the one after it: -diff OLD NEW (JSON report, SPDX or "
         "CycloneDX file of pkgledger).\n"
         "  -filename string\n    \tthis SourceList or PackageList.\n"
         "  -h\tthis help.\n"
         "  -jobs int\n    \tthis many packages gathered at once (1 to 32); the report is the same for any "
         "number. (default 1)\n"
         "  -output string\n    \tthis output type: yaml, json, xlsx, spdx or cyclonedx. (default \"yaml\")\n"
         "\nEnvironment:\n"
         "  PKGLEDGER_PURL_VENDOR\n"
         "    \tthe vendor in the package URLs of spdx and cyclonedx (default: ID of /etc/os-release).\n"
         "  SOURCE_DATE_EPOCH\n"
         "    \tthe creation time of spdx and cyclonedx, in seconds since 1970 (default: now).\n"
         "  KIT_PROGRESS\n"
         "    \t1: a progress line per package on standard error; 0: none (default: when standard error is a "
         "terminal).\n")

YAML_KEYS = ["Name", "Version", "Binary", "Homepage", "Maintainer", "Build-depends",
             "Build-Depends-Indep", "Depends", "DependsSource", "Licenses"]
JSON_KEYS = ["SourceName", "Version", "Binary", "Homepage", "Maintainer", "BuildDepends",
             "BuildDependsIndep", "Depends", "DependsSource", "Licenses"]
LIST_FIELDS = {2, 5, 6, 7, 8, 9}  # zero-based positions of the list fields

LOG_PREFIX = r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d "

# A source name, a binary whose source is libfoo, an unknown name, a blank
# line, a name followed by a version, and trailing empty lines.
MIXED_LIST = "libfoo\nlibfoo1\nnosuch-package\n\nbaz 3.2\n\n\n"

LIBFOO_LICENSES = {
    # debian/copyright (DEP-5): the names of three Files paragraphs, not the
    # common-licenses reference inside a licence text; src/compat/COPYING (free
    # form): a common-licenses reference.
    "1.0-1": {"LGPL-2.1+", "GPL-2+ with OpenSSL exception", "MIT", "LGPL-2.1"},
    # 1.1 adds third_party/.licenses/COPYING.GPL, inside a hidden directory.
    "1.1-1": {"LGPL-2.1+", "GPL-2+ with OpenSSL exception", "MIT", "LGPL-2.1", "GPL-3"},
}

# showsrc prints libfoo 1.0-1 first; apt source fetches the highest version.
LIBFOO_VERSION = "1.1-1"

SUMMARY = "Summary: %d packages, %d failed source look-ups, %d failed licence fetches\n"


def currentUmask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def orderedPairs(pairs):
    return pairs  # keeps JSON members as a list, so their order can be checked


class PkgledgerTestCase(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(PKGLEDGER, "KIT_PKGLEDGER is not set")

    def writeList(self, content, name="list"):
        with open(os.path.join(self.scratch, name), "w", newline="") as f:
            f.write(content)
        return name

    def pkgledger(self, *args, env=None):
        return self.run([PKGLEDGER] + list(args), env=env)

    def reportFiles(self):
        return sorted(n for n in os.listdir(self.scratch) if n.startswith("report"))

    def read(self, name):
        with open(os.path.join(self.scratch, name), encoding="utf-8") as f:
            return f.read()


class CommandLineTest(PkgledgerTestCase):
    """Options, usage and list reading; none of these reach the package tools."""

    def test_usage_and_option_errors(self):
        self.writeList("libfoo\n")
        cases = [  # arguments, exit status, complaint expected before the usage
            ([], 0, None),
            (["-h", "-filename", "list"], 0, None),
            (["--h=true", "--filename=list"], 0, None),
            (["-help"], 0, None),
            (["--help"], 0, None),
            (["-filename="], 0, None),
            (["-nosuch"], 2, "-nosuch"),
            (["-filename"], 2, "-filename"),
            (["-h=maybe"], 2, "-h"),
            (["-filename", "list", "-jobs", "0"], 2, "-jobs"),
            (["-filename", "list", "-jobs", "33"], 2, "-jobs"),
            (["-filename", "list", "-jobs", "2x"], 2, "-jobs"),
        ]
        for args, status, complaint in cases:
            with self.subTest(args=args):
                proc = self.pkgledger(*args)
                self.assertEqual(proc.returncode, status, proc.stderr)
                self.assertEqual(proc.stdout, "")
                if complaint is None:
                    self.assertEqual(proc.stderr, USAGE)
                else:
                    first, rest = proc.stderr.split("\n", 1)
                    self.assertIn(complaint, first)
                    self.assertEqual(rest, USAGE)
                self.assertEqual(self.reportFiles(), [])

    def test_unreadable_list_is_one_line_on_stdout(self):
        os.mkdir(os.path.join(self.scratch, "a-directory"))
        for name in ("missing-list", "a-directory"):
            with self.subTest(name=name):
                proc = self.pkgledger("-filename", name)
                self.assertEqual(proc.returncode, 1)
                self.assertEqual(proc.stdout.count("\n"), 1, proc.stdout)
                self.assertIn(name, proc.stdout)
                self.assertEqual(self.reportFiles(), [])

    def test_names_that_are_not_package_names_reach_no_tool(self):
        # An empty line, a CRLF line end and an option-like word fail like an
        # unknown package: an empty record each, and no working directory.
        self.writeList("\r\nbaz\r\n-x\n")
        proc = self.pkgledger("-filename", "list", "-output", "json")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        records = json.loads(self.read("report.json"))
        self.assertEqual(len(records), 3)
        for record in records:
            self.assertEqual(record["SourceName"], "")
            self.assertIsNone(record["Licenses"])
        # The name is logged as given (its carriage return breaks the line); the
        # reason shows it escaped.
        self.assertEqual(len(re.findall("(?m)^" + LOG_PREFIX + re.escape("[ERROR] in aptShow [pkgname="),
                                        proc.stderr)), 3)
        for escaped in (r"\r", r"baz\r", "-x"):
            self.assertIn('not a valid package name: "%s"\n' % escaped, proc.stderr)
        # Each followed by a line that names the package and repeats the refusal's reason.
        self.assertEqual(len(re.findall("(?m)^" + LOG_PREFIX + r"\[ERROR\] getSourceInfo \[pkgname=[^]]*\] not a valid "
                                        r"package name: ", proc.stderr)), 3)
        self.assertTrue(proc.stderr.endswith(SUMMARY % (3, 3, 0)), proc.stderr)
        self.assertEqual(sorted(os.listdir(self.scratch)), ["list", "report.json"])

    def test_unknown_output_value_writes_yaml_under_that_name(self):
        self.writeList("\n")
        for value, fileName in (("YAML", "report.YAML"), ("", "report."), ("txt", "report.txt")):
            with self.subTest(value=value):
                proc = self.pkgledger("-filename", "list", "-output=" + value)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                records = yaml.safe_load(self.read(fileName))
                self.assertEqual(list(records[0].keys()), YAML_KEYS)
                *_, lastLogLine, summary = proc.stderr.rstrip("\n").split("\n")
                self.assertRegex(lastLogLine, "^" + LOG_PREFIX + re.escape(
                    value + " parameter undefined, use the default parameter Yaml.") + "$")
                self.assertEqual(summary, "Summary: 1 packages, 1 failed source look-ups, 0 failed licence fetches")
                os.remove(os.path.join(self.scratch, fileName))

    def test_parsing_stops_at_the_first_non_option(self):
        self.writeList("\n")
        proc = self.pkgledger("-filename", "list", "extra", "-output", "json")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(self.reportFiles(), ["report.yaml"])

    def test_list_lines_give_one_record_each(self):
        # Names that fail the package-name check reach no tool, so these need no world.
        cases = [("", 1), ("\n\n\n", 1), ("-a 1.0\n\n-c\n\n", 3), ("\n\n-x", 3)]
        for content, count in cases:
            with self.subTest(content=content):
                self.writeList(content)
                proc = self.pkgledger("-filename", "list", "-output", "json")
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(len(json.loads(self.read("report.json"))), count)

    def test_unwritable_report_exits_1_and_keeps_the_old_file(self):
        self.writeList("\n")
        # A directory in the report's place cannot be replaced by a file.
        for output, name, stream in (("json", "report.json", "stderr"), ("yaml", "report.yaml", "stderr"),
                                     ("xlsx", "report.xlsx", "stdout"), ("spdx", "report.spdx.json", "stderr"),
                                     ("cyclonedx", "report.cdx.json", "stderr")):
            with self.subTest(output=output):
                os.mkdir(os.path.join(self.scratch, name))
                proc = self.pkgledger("-filename", "list", "-output", output)
                self.assertEqual(proc.returncode, 1)
                text = getattr(proc, stream)
                self.assertIn(name, text)
                if stream == "stderr":
                    self.assertRegex(text, "(?m)^" + LOG_PREFIX + ".*" + re.escape(name))
                else:
                    self.assertEqual(text.count("\n"), 1, text)
                self.assertTrue(os.path.isdir(os.path.join(self.scratch, name)))
                self.assertEqual([n for n in os.listdir(self.scratch) if n.startswith(".")], [])
        # An -output value cannot put the report outside the current directory.
        os.mkdir(os.path.join(self.scratch, "report.d"))
        proc = self.pkgledger("-filename", "list", "-output", "d/../../escaped")
        self.assertEqual(proc.returncode, 1)
        self.assertIn("report.d/../../escaped", proc.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.scratch, "..", "escaped")))

    def test_report_permission_bits(self):
        self.writeList("\n")
        for output, name in (("yaml", "report.yaml"), ("json", "report.json"), ("xlsx", "report.xlsx"),
                             ("spdx", "report.spdx.json"), ("cyclonedx", "report.cdx.json")):
            with self.subTest(output=output):
                path = os.path.join(self.scratch, name)
                proc = subprocess.run([PKGLEDGER, "-filename", "list", "-output", output], cwd=self.scratch,
                                      capture_output=True, stdin=subprocess.DEVNULL, umask=0o027)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o750)  # 0777 less the umask
                os.chmod(path, 0o640)
                proc = self.pkgledger("-filename", "list", "-output", output)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o640)  # an existing file keeps its bits


class InventoryTest(PkgledgerTestCase):
    """The mixed list against the real apt-cache and apt, in all three forms."""

    def setUp(self):
        super().setUp()
        self.env = self.apt_env().env
        self.writeList(MIXED_LIST)

    def gather(self, output):
        proc = self.pkgledger("-filename", "list", "-output", output, env=self.env)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(proc.stdout, "")
        # The unknown name and the blank line are the run's only failures, and
        # every error line names the package it is about.
        self.assertTrue(proc.stderr.endswith(SUMMARY % (5, 2, 0)), proc.stderr)
        for line in proc.stderr.splitlines():
            if "[ERROR]" in line:
                self.assertIn("[pkgname=", line)
        # Every working directory this run made is gone again.
        self.assertEqual([n for n in os.listdir(self.scratch) if n.startswith("getLicenses")], [])
        return proc

    def checkRecords(self, records):
        """Checks records given as lists of the ten values in field order."""
        self.assertEqual(len(records), 5)
        libfoo, libfoo1, unknown, blank, baz = records
        for record in (libfoo, libfoo1):
            self.assertEqual(record[0], "libfoo")
            self.assertEqual(record[1], LIBFOO_VERSION)
            self.assertEqual(record[2], ["libfoo1", "libfoo-dev", "foo-common", "libfoo-doc"])
            self.assertEqual(record[3], "https://example.org/libfoo")
            self.assertEqual(record[4], "Foo Maintainer <foo@example.org>")
            self.assertEqual(record[5], ["debhelper-compat", "libbar-dev"])
            self.assertEqual(record[6], ["doxygen"])
            self.assertEqual(sorted(record[7]), ["foo-common", "libbar2", "libfoo1"])
            self.assertEqual(sorted(record[8]), ["bar", "libfoo"])
            self.assertEqual(sorted(record[9]), sorted(LIBFOO_LICENSES[record[1]]))
        for record in (unknown, blank):
            self.assertEqual(record, ["", "", [], "", "", [], [], [], [], []])
        self.assertEqual(baz[:3], ["baz", "3.2", ["baz", "baz-udeb", "baz-s390x"]])
        self.assertEqual(baz[7:], [["libfoo1"], ["libfoo"], ["Apache-2.0"]])

    def test_yaml(self):
        proc = self.gather("yaml")
        records = yaml.safe_load(self.read("report.yaml"))
        for record in records:
            self.assertEqual(list(record.keys()), YAML_KEYS)
            for value in record.values():
                if isinstance(value, list):
                    self.assertTrue(all(isinstance(item, str) for item in value), value)
                else:
                    self.assertIsInstance(value, str)
        self.checkRecords([list(r.values()) for r in records])
        # The blank line is looked up as an empty name, which reaches no tool.
        self.assertRegex(proc.stderr, "(?m)^" + LOG_PREFIX + re.escape("[ERROR] in aptShow [pkgname=] "))

    def test_json(self):
        self.gather("json")
        raw = self.read("report.json")
        self.assertFalse(raw.endswith("\n"))
        self.assertNotIn("<", raw)
        self.assertIn(r'"Maintainer":"Foo Maintainer \u003cfoo@example.org\u003e"', raw)
        records = json.loads(raw, object_pairs_hook=orderedPairs)
        values = []
        for pairs in records:
            self.assertEqual([k for k, _ in pairs], JSON_KEYS)
            values.append([v for _, v in pairs])
        self.assertEqual(values[2], ["", "", None, "", "", None, None, None, None, None])
        self.assertIsNone(values[4][6])  # baz has no Build-Depends-Indep
        self.checkRecords([[[] if (i in LIST_FIELDS and v is None) else v for i, v in enumerate(r)]
                           for r in values])

    def test_xlsx(self):
        self.gather("xlsx")
        workbook = openpyxl.load_workbook(os.path.join(self.scratch, "report.xlsx"))
        self.assertEqual(workbook.sheetnames, ["Sheet1"])
        sheet = workbook["Sheet1"]
        self.assertEqual(sheet.max_row, 5)
        rows = [[cell if cell is not None else "" for cell in row]
                for row in sheet.iter_rows(min_row=1, max_row=5, max_col=10, values_only=True)]
        self.assertEqual(rows[0][2], "[libfoo1 libfoo-dev foo-common libfoo-doc]")
        self.assertEqual(rows[0][6], "[doxygen]")
        for row in rows[2:4]:
            self.assertEqual(row, ["", "", "[]", "", "", "[]", "[]", "[]", "[]", "[]"])
        self.assertEqual(rows[4][:3], ["baz", "3.2", "[baz baz-udeb baz-s390x]"])
        self.assertEqual(rows[4][6:], ["[]", "[libfoo1]", "[libfoo]", "[Apache-2.0]"])
        # A licence holding blanks stays whole inside the bracketed cell text.
        self.assertIn("GPL-2+ with OpenSSL exception", rows[0][9])
        self.assertTrue(rows[0][9].startswith("[") and rows[0][9].endswith("]"))


class QuietBinariesTest(PkgledgerTestCase):
    """baz's Package-List names a udeb and an s390x binary, which apt-cache
    cannot show here: no error, one debug line, and their place in the record
    and the SBOM with the source's version."""

    def test_udebs_and_other_architectures_are_kept_quietly(self):
        self.writeList("baz\n")
        proc = self.pkgledger("-filename", "list", "-output", "cyclonedx",
                              env=dict(self.apt_env().env, SOURCE_DATE_EPOCH="1700000000", PKGLEDGER_PURL_VENDOR="debian"))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(proc.stdout, "")
        self.assertEqual([re.sub("^" + LOG_PREFIX, "", line) for line in proc.stderr.splitlines(True)],
                         ["[DEBUG] getSourceInfo [pkgname=baz] not shown by apt-cache, kept from Package-List: "
                          "baz-udeb (udeb), baz-s390x (s390x)\n", SUMMARY % (1, 0, 0)])
        components = {c["name"]: c for c in json.loads(self.read("report.cdx.json"))["components"]}
        with open(os.path.join(self.world_dir, "world.json")) as f:
            arch = json.load(f)["architecture"]
        self.assertEqual(components["baz-udeb"]["version"], "3.2")
        self.assertEqual(components["baz-udeb"]["purl"], "pkg:deb/debian/baz-udeb@3.2?arch=" + arch)
        self.assertEqual(components["baz-udeb"]["properties"], [{"name": "debian:package-type", "value": "udeb"}])
        self.assertEqual(components["baz-s390x"]["purl"], "pkg:deb/debian/baz-s390x@3.2?arch=s390x")
        self.assertNotIn("properties", components["baz-s390x"])


class DiffTest(PkgledgerTestCase):
    """-diff between two JSON reports written here; no package tool is asked."""

    OLD = [{"SourceName": "zlib", "Version": "1:1.2.13.dfsg-1", "Binary": ["zlib1g"], "Maintainer": "Mark <m@x.org>",
            "DependsSource": ["glibc"], "Licenses": ["Zlib", "GPL-2+ or Artistic"]},
           {"SourceName": "sed", "Version": "4.9-1", "Binary": ["sed"], "Licenses": ["GPL-3+"]}]
    NEW = [{"SourceName": "zlib", "Version": "1:1.3.dfsg+really1.3.1-1", "Binary": ["zlib1g", "zlib1g-udeb"],
            "Maintainer": "Mark <m@x.org>", "DependsSource": ["glibc"], "Licenses": ["Artistic or GPL-2.0+", "Zlib"]},
           {"SourceName": "sed", "Version": "4.9-1", "Binary": ["sed"], "Licenses": ["GPL-3+", "GFDL-1.3+"]}]

    def setUp(self):
        super().setUp()
        for name, records in (("old.json", self.OLD), ("new.json", self.NEW)):
            with open(os.path.join(self.scratch, name), "w") as f:
                json.dump(records, f)

    def test_text_and_files_and_the_same_bytes_twice(self):
        expected = ("Change sed 4.9-1\n"
                    "    licences added: GFDL-1.3-or-later\n"
                    "Upgrade zlib 1:1.2.13.dfsg-1 -> 1:1.3.dfsg+really1.3.1-1\n"
                    "    binaries added: zlib1g-udeb\n"
                    "2 sources: 0 added, 0 deleted, 1 upgraded, 0 downgraded, 1 changed, 0 unchanged\n")
        outputs = {}
        for output in ("yaml", "json", "xlsx"):
            with self.subTest(output=output):
                proc = self.pkgledger("-output", output, "-diff", "old.json", "new.json")
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, expected, ""))
        self.assertEqual(sorted(n for n in os.listdir(self.scratch) if n.startswith("diff")),
                         ["diff.json", "diff.xlsx"])
        first = self.read("diff.json")
        self.pkgledger("-output", "json", "-diff", "old.json", "new.json")
        self.assertEqual(self.read("diff.json"), first)
        self.assertEqual([c["Source"] for c in json.loads(first)], ["sed", "zlib"])
        sheet = openpyxl.load_workbook(os.path.join(self.scratch, "diff.xlsx"))["diff"]
        rows = [list(r) for r in sheet.iter_rows(values_only=True)]
        self.assertEqual(len(rows), 3)
        self.assertEqual(rows[2][:4], ["zlib", "Upgrade", "1:1.2.13.dfsg-1", "1:1.3.dfsg+really1.3.1-1"])

    def test_bad_arguments_and_inventories(self):
        with open(os.path.join(self.scratch, "list.txt"), "w") as f:
            f.write("zlib1g\n")
        cases = [  # arguments, status, text expected on standard error
            (["-diff", "old.json"], 2, "-diff compares two inventories"),
            (["-diff", "old.json", "new.json", "extra"], 2, "-diff compares two inventories"),
            (["-output", "spdx", "-diff", "old.json", "new.json"], 2, "not spdx"),
            (["-diff", "old.json", "missing.json"], 1, "missing.json"),
            (["-diff", "list.txt", "new.json"], 1, "list.txt: not JSON"),
        ]
        for args, status, complaint in cases:
            with self.subTest(args=args):
                proc = self.pkgledger(*args)
                self.assertEqual(proc.returncode, status, proc.stderr)
                self.assertEqual(proc.stdout, "")
                self.assertIn(complaint, proc.stderr)
        self.assertEqual([n for n in os.listdir(self.scratch) if n.startswith("diff")], [])


class JobsTest(PkgledgerTestCase):
    """Several packages at once: the same reports and log lines as one after
    another, each question put to apt-cache once, progress only when asked."""

    # Repeats, a source and its binary, an unknown name, a blank line.
    LIST = "libfoo\nbaz\nlibfoo1\nbar\nnosuch-package\n\nbaz\nlibfoo\n"

    def setUp(self):
        super().setUp()
        self.env = dict(self.apt_env().env, SOURCE_DATE_EPOCH="1700000000", PKGLEDGER_PURL_VENDOR="debian")
        self.env.pop("KIT_PROGRESS", None)
        # apt-cache through a wrapper that logs every question.
        self.log = os.path.join(self.scratch, "apt-cache.log")
        bindir = os.path.join(self.scratch, "bin")
        os.mkdir(bindir)
        real = shutil.which("apt-cache")
        with open(os.path.join(bindir, "apt-cache"), "w") as f:
            f.write('#!/bin/sh\necho "$*" >> "%s"\nexec %s "$@"\n' % (self.log, real))
        os.chmod(os.path.join(bindir, "apt-cache"), 0o755)
        self.env["PATH"] = bindir + os.pathsep + self.env["PATH"]
        self.writeList(self.LIST)

    def gather(self, output, jobs, **variables):
        if os.path.exists(self.log):
            os.remove(self.log)
        proc = self.pkgledger("-filename", "list", "-output", output, "-jobs", str(jobs),
                              env=dict(self.env, **variables))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        path = os.path.join(self.scratch, reportFileNameFor(output))
        if output == "xlsx":
            # The archive stamps its entries with the time of writing; their contents must match.
            with zipfile.ZipFile(path) as archive:
                report = [(name, archive.read(name)) for name in archive.namelist()]
        else:
            with open(path, "rb") as f:
                report = f.read()
        with open(self.log) as f:
            questions = f.read().splitlines()
        return proc, report, questions

    def test_jobs_give_the_same_reports_and_lines_and_ask_once(self):
        for output in ("yaml", "json", "xlsx", "spdx", "cyclonedx"):
            with self.subTest(output=output):
                one, report, questions = self.gather(output, 1)
                two, parallel, parallel_questions = self.gather(output, 2)
                self.assertEqual(parallel, report)
                self.assertEqual((two.stdout, re.sub(LOG_PREFIX, "", two.stderr)),
                                 (one.stdout, re.sub(LOG_PREFIX, "", one.stderr)))
                self.assertNotEqual(one.stderr, "")
                # Each question once, in either run.
                self.assertEqual(len(questions), len(set(questions)), questions)
                self.assertEqual(sorted(parallel_questions), sorted(questions))
                self.assertIn("showsrc libfoo", questions)
                self.assertIn("show libfoo1", questions)
        self.assertEqual([n for n in os.listdir(self.scratch) if n.startswith("getLicenses")], [])

    def test_progress_lines_only_when_asked_and_only_on_stderr(self):
        quiet, report, _ = self.gather("json", 2)
        self.assertNotRegex(quiet.stderr, r"\[\d+/8\]")
        names = ["libfoo", "baz", "libfoo1", "bar", "nosuch-package", "", "baz", "libfoo"]
        for jobs in (1, 3):
            proc, loud, _ = self.gather("json", jobs, KIT_PROGRESS="1")
            self.assertEqual(loud, report)
            self.assertEqual(proc.stdout, "")
            progress = [line for line in proc.stderr.splitlines() if re.match(r"\[\d+/8\] ", line)]
            self.assertEqual(sorted(progress), sorted("[%d/8] %s" % (n + 1, name) for n, name in enumerate(names)))
            self.assertEqual(re.sub(LOG_PREFIX, "", "\n".join(l for l in proc.stderr.splitlines()
                                                              if l not in progress)),
                             re.sub(LOG_PREFIX, "", quiet.stderr.rstrip("\n")))
        proc, _, _ = self.gather("json", 1, KIT_PROGRESS="0")
        self.assertNotRegex(proc.stderr, r"\[\d+/8\]")


def reportFileNameFor(output):
    return {"xlsx": "report.xlsx", "spdx": "report.spdx.json", "cyclonedx": "report.cdx.json"}.get(
        output, "report." + output)


class FailedFetchTest(PkgledgerTestCase):
    """A source whose files are gone from the repository: the index still
    answers, the fetch fails, and its working directory stays behind."""

    def setUp(self):
        super().setUp()
        if not self.world_dir:
            self.skipTest("KIT_WORLD_DIR is not set")
        world = os.path.join(self.scratch, "world")
        shutil.copytree(os.path.join(self.world_dir, "repo"), os.path.join(world, "repo"))
        pool = os.path.join(world, "repo", "pool", "main", "baz")
        for name in os.listdir(pool):
            if name.endswith(".tar.xz") or name.endswith(".tar.gz"):
                os.remove(os.path.join(pool, name))
        self.env = AptEnvironment(world, self.scratch).env
        self.writeList("baz\n")

    def test_failed_fetch_leaves_its_working_directory(self):
        workdir = os.path.join(self.scratch, "getLicenses_baz_3.2")
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                proc = self.pkgledger("-filename", "list", "-output", "json", env=self.env)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertRegex(proc.stderr, "(?m)^" + LOG_PREFIX + re.escape(
                    "[ERROR] in getLicenses [pkgname=baz, pkgversion=3.2] exit status "))
                [record] = json.loads(self.read("report.json"))
                self.assertEqual(record["SourceName"], "baz")
                self.assertEqual(record["Depends"], ["libfoo1"])
                self.assertIsNone(record["Licenses"])
                self.assertTrue(os.path.isdir(workdir))
                self.assertTrue(proc.stderr.endswith(SUMMARY % (1, 0, 1)), proc.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(workdir).st_mode), 0o750 & ~currentUmask())
                # The next run replaces the stale directory with a fresh one.
                self.assertFalse(os.path.exists(os.path.join(workdir, "stale-marker")))
                open(os.path.join(workdir, "stale-marker"), "w").close()
