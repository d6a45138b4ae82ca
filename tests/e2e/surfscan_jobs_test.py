"""surfscan -jobs N and the shard recipe: checks run side by side, or in shard
directories merged by scripts/merge-reports, give the console, report files
and workbook of one run over the whole list, against the test world's apt
repository with the real tools (GNU parallel runs the shards when installed)."""

import os
import re
import shutil
import stat
import subprocess

import openpyxl

from faults_test import DEADLINE, PACKAGE_TOOL, default_interrupt_actions
from run_safety_test import SafetyTestCase, running
from support import ScratchTestCase

WORKBOOK = "api检查报告.xlsx"
LOG_STAMP = re.compile(rb"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ", re.MULTILINE)
MERGE_REPORTS = os.path.join(os.environ.get("KIT_SOURCE_DIR", ""), "scripts", "merge-reports")

# Each list holds a package whose check fails (a version the repository lacks)
# among packages that pass, change or fail their comparisons.
LISTS = {
    "api": ("Upgrade libfoo1 1.0-1 -> 1.1-1\n"
            "Upgrade baz 3.2 -> 3.3\n"
            "Upgrade libbar2 1:2.0 -> 1:2.1\n"
            "Upgrade hostile-doc 1.0 -> 1.1\n"),
    "abi": ("Upgrade libfoo1 1.0-1 -> 1.1-1\n"
            "Upgrade libfoo-dev 1.0-1 -> 1.1-1\n"
            "Upgrade libbar2 1:2.0 -> 1:2.1\n"
            "Upgrade libfoo1 1.0-1 -> 9.9-1\n"
            "Upgrade bar-plugins 1:2.0 -> 1:2.1\n"
            "Upgrade baz 3.2 -> 3.2+b1\n"
            "Upgrade libfoo-doc 1.0-1 -> 1.1-1\n"),
}
# Shards split each list where the run's check order allows: API mode checks
# source packages in name order (bar, baz, hostile, libfoo), ABI mode in file order.
SHARDS = {
    "api": ("Upgrade baz 3.2 -> 3.3\nUpgrade libbar2 1:2.0 -> 1:2.1\n",
            "Upgrade libfoo1 1.0-1 -> 1.1-1\nUpgrade hostile-doc 1.0 -> 1.1\n"),
    "abi": ("".join(LISTS["abi"].splitlines(True)[:3]), "".join(LISTS["abi"].splitlines(True)[3:])),
}


def tree(root):
    """Returns {relative path: (mode, content or None for a directory)} of a tree."""
    found = {}
    for directory, subdirectories, files in os.walk(root):
        for name in subdirectories + files:
            path = os.path.join(directory, name)
            mode = stat.S_IMODE(os.lstat(path).st_mode)
            content = None
            if name in files:
                with open(path, "rb") as f:
                    content = f.read()
            found[os.path.relpath(path, root)] = (mode, content)
    return found


def paths(root):
    return sorted(os.path.relpath(os.path.join(d, n), root) for d, s, f in os.walk(root) for n in s + f)


def cells(path):
    """Returns every sheet's cell values and link targets, by sheet name."""
    book = openpyxl.load_workbook(path)
    return {sheet.title: [[(c.value, c.hyperlink.target if c.hyperlink else None) for c in row]
                          for row in sheet.iter_rows()] for sheet in book}


class JobsCase(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]
        self.env = self.apt_env().env

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def scan(self, workdir, *args):
        """Runs surfscan in workdir; returns (status, stdout, stderr without logger time stamps)."""
        os.makedirs(workdir, exist_ok=True)
        proc = self.runBytes([self.surfscan] + list(args), cwd=workdir, env=self.env)
        # The workbook's line names the directory it is in.
        return proc.returncode, proc.stdout.replace(os.path.realpath(workdir).encode(), b"WORKDIR"), LOG_STAMP.sub(b"", proc.stderr)


class JobsTest(JobsCase):
    def runList(self, mode, jobs, *extra):
        workdir = self.path("%s-jobs%d" % (mode, jobs))
        self.write(os.path.join(workdir, "changes.txt"), LISTS[mode])
        ran = self.scan(workdir, "-mode", mode, "-filename", "changes.txt", "-jobs", str(jobs),
                        "-xlsx", "https://reports.example.org/daily", *extra)
        return workdir, ran

    def test_any_number_of_jobs_shows_and_writes_what_one_job_does(self):
        for mode in ("api", "abi"):
            one_dir, one = self.runList(mode, 1)
            self.assertEqual(one[0], 1, one)  # the failing package
            self.assertIn(b"Fail", one[1])
            self.assertGreaterEqual(len(os.listdir(os.path.join(one_dir, "report", mode))), 3)
            for jobs in (2, 3):
                with self.subTest(mode=mode, jobs=jobs):
                    workdir, ran = self.runList(mode, jobs)
                    self.assertEqual(ran, one)
                    self.assertEqual(tree(os.path.join(workdir, "report")), tree(os.path.join(one_dir, "report")))
                    self.assertEqual(cells(os.path.join(workdir, WORKBOOK)), cells(os.path.join(one_dir, WORKBOOK)))
                    # What the checks fetched stays in sources/ for the next run, as with one job.
                    self.assertEqual(paths(os.path.join(workdir, "sources")), paths(os.path.join(one_dir, "sources")))
                    self.assertEqual(sorted(os.listdir(workdir)), sorted(os.listdir(one_dir)))

    def test_a_stop_shows_nothing_of_later_packages(self):
        # The workspace cannot be made: the first ABI check stops the run.
        runs = []
        for jobs in (1, 2):
            workdir = self.path("jobs%d" % jobs)
            self.write(os.path.join(workdir, "changes.txt"), LISTS["abi"])
            self.write(os.path.join(workdir, "report", "abi"), "a file where a directory belongs\n")
            runs.append(self.scan(workdir, "-mode", "abi", "-filename", "changes.txt", "-jobs", str(jobs)))
            self.assertEqual(sorted(os.listdir(workdir)), ["changes.txt", "report"])
            self.assertEqual(os.listdir(os.path.join(workdir, "report")), ["abi"])
        # One job stops in the first check, after its mark; with jobs the run
        # stops before it shows the first check's output.
        self.assertEqual(runs[0], (1, "1/7 [Error]  mkdirreportAbifail\n程序退出.\n".encode(), b""))
        self.assertEqual(runs[1], (1, "[Error]  mkdirreportAbifail\n程序退出.\n".encode(), b""))

    def test_bad_job_counts_are_usage_errors(self):
        self.write(self.path("changes.txt"), LISTS["abi"])
        for value, complaint in (("0", 'invalid value "0" for flag -jobs: not between 1 and 64'),
                                 ("65", 'invalid value "65" for flag -jobs: not between 1 and 64'),
                                 ("two", 'invalid value "two" for flag -jobs: parse error')):
            with self.subTest(value=value):
                status, out, err = self.scan(self.scratch, "-mode", "abi", "-filename", "changes.txt",
                                             "-jobs", value)
                self.assertEqual((status, out), (2, b""))
                self.assertTrue(err.startswith(complaint.encode() + b"\nUsage : \n"), err)
                self.assertFalse(os.path.exists(self.path("report")))


class ShardTest(JobsCase):
    def runShards(self, mode, shards):
        """Runs surfscan over each shard list in its own directory, side by
        side with GNU parallel when it is installed."""
        directories = []
        for index, text in enumerate(shards):
            directory = self.path(mode, "shard%d" % index)
            self.write(os.path.join(directory, "changes.txt"), text)
            directories.append(directory)
        command = '"$SURFSCAN" -mode %s -filename changes.txt > out 2> err' % mode
        env = dict(self.env, SURFSCAN=self.surfscan)
        if shutil.which("parallel"):
            proc = subprocess.run(["parallel", "--will-cite", "--jobs", "2", "cd {} && " + command, ":::"]
                                  + directories, env=env, capture_output=True, text=True, timeout=DEADLINE)
            # parallel's status counts the shards whose run failed; above that, parallel itself failed.
            self.assertLessEqual(proc.returncode, len(directories), proc.stderr)
        else:
            for directory in directories:
                subprocess.run(["sh", "-c", command], cwd=directory, env=env, timeout=DEADLINE)
        return directories

    def mergeReports(self, destination, *shards, status=0):
        proc = subprocess.run([MERGE_REPORTS, destination] + list(shards), capture_output=True, text=True,
                              env=dict(self.env, SURFSCAN=self.surfscan), cwd=self.scratch)
        self.assertEqual(proc.returncode, status, proc.stderr)
        return proc.stderr

    def test_merged_shards_equal_one_run_over_the_whole_list(self):
        for mode in ("api", "abi"):
            with self.subTest(mode=mode):
                whole = self.path(mode, "whole")
                self.write(os.path.join(whole, "changes.txt"), LISTS[mode])
                self.assertEqual(self.scan(whole, "-mode", mode, "-filename", "changes.txt")[0], 1)
                shards = self.runShards(mode, SHARDS[mode])
                merged = self.path(mode, "merged")
                self.assertEqual(self.mergeReports(merged, *shards), "")
                self.assertEqual(tree(os.path.join(merged, "report")), tree(os.path.join(whole, "report")))
                self.assertEqual(os.listdir(merged), ["report"])
                for directory in (whole, merged):
                    self.assertEqual(self.scan(directory, "-xlsx", "https://reports.example.org/daily")[0], 0)
                self.assertEqual(cells(os.path.join(merged, WORKBOOK)), cells(os.path.join(whole, WORKBOOK)))

    def test_refusals_name_the_fault_and_lose_nothing(self):
        shard = self.path("shard")
        self.write(os.path.join(shard, "report", "sourceFail.txt"), "failed line\n")
        kept = self.path("kept")
        self.write(os.path.join(kept, "report", "sourceList.txt"), "written before\n")
        self.write(self.path("linked", "report", "api", "x.txt"), "x\n")
        os.symlink("/etc/passwd", self.path("linked", "report", "api", "link.txt"))
        # A directory where the shard before holds a file, and the other way round.
        self.write(self.path("dir-shard", "report", "sourceFail.txt", "x.txt"), "x\n")
        self.write(self.path("api-shard", "report", "api", "x.txt"), "x\n")
        self.write(self.path("file-shard", "report", "api"), "x\n")
        cases = [
            ((kept, shard), "merge-reports: %s/report exists; merge into a destination that holds no reports" % kept),
            ((self.path("fresh"), shard, self.path("missing")),
             "merge-reports: shard %s holds no report directory (%s/report)" % ((self.path("missing"),) * 2)),
            ((self.path("fresh"),), "usage: merge-reports DEST SHARD..."),
            ((self.path("fresh"), shard, self.path("linked")),
             "merge-reports: %s: neither a regular file nor a directory" % self.path("linked", "report", "api",
                                                                                      "link.txt")),
            ((self.path("fresh"), shard, self.path("dir-shard")),
             "merge-reports: %s: a directory where the reports merged before hold a file"
             % self.path("dir-shard", "report", "sourceFail.txt")),
            ((self.path("fresh"), self.path("api-shard"), self.path("file-shard")),
             "merge-reports: %s: a file where the reports merged before hold a directory"
             % self.path("file-shard", "report", "api")),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                err = self.mergeReports(*args, status=2 if len(args) == 1 else 1)
                self.assertEqual(err.strip().splitlines()[0], message)
                self.assertFalse(os.path.exists(self.path("fresh", "report")))
                self.assertEqual([n for n in os.listdir(self.path("fresh")) if n.startswith(".")]
                                 if os.path.exists(self.path("fresh")) else [], [])
        self.assertEqual(os.listdir(os.path.join(kept, "report")), ["sourceList.txt"])
        self.assertEqual(self.read("kept", "report", "sourceList.txt"), "written before\n")


class JobsInterruptionTest(SafetyTestCase):
    """SIGTERM to the program, or SIGINT to its process group as a terminal's
    Ctrl-C sends it, while two checks fetch at once: every process of every
    check is gone, and no scratch workspace or lock remains."""

    def test_every_check_ends_and_the_scratch_goes(self):
        env = self.env(SURFSCAN_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE="group")
        for label, signum, to_group in self.SIGNALS:
            with self.subTest(signal=label):
                workdir = os.path.join(self.scratch, label)
                os.mkdir(workdir)
                with open(os.path.join(workdir, "changes.txt"), "w") as f:
                    f.write("Upgrade foo 1.0-1 -> 1.1-1\nUpgrade bar 1.0 -> 1.1\nUpgrade baz 1.0 -> 1.1\n")
                os.path.exists(self.tool_log) and os.remove(self.tool_log)
                proc = self.start([self.surfscan, "-mode", "abi", "-filename", "changes.txt", "-jobs", "2"],
                                  env, cwd=workdir, start_new_session=True, preexec_fn=default_interrupt_actions)
                out, pids = self.interrupt_when_ready(proc, 4, signum, to_group, "two fetches never ran at once")
                self.assertEqual(proc.returncode, -signum)
                self.assertEqual([pid for pid in pids if running(pid)], [])
                self.assertEqual(out, "")  # no check finished, so nothing was shown
                self.assertEqual(self.hidden_files(workdir), [])
                self.assertEqual(sorted(os.listdir(workdir)), ["changes.txt"])
