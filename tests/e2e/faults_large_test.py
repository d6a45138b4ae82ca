"""Large inputs through the real binaries: a change list of 100,000 lines, a
header of 10 MB and an image manifest of 50,000 packages are handled in
bounded memory."""

import json
import os
import re
import subprocess

import faults_test as base

# The peak resident size allowed for checking a 10 MB header, in MiB: the tag
# generator's output for it is about 160 MB, and every tag is held until the
# file's records are built.
BUDGET_10MB_HEADER = 1536


def sanitized(binary):
    """Tells whether binary was built with AddressSanitizer, which needs
    several times the memory of a plain build."""
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


class LargeInputTest(base.FaultTestCase):
    """Large inputs complete with a peak resident size (the program's or its
    tools') that stays within a budget far below what holding the input many
    times over, or a quadratic blow-up, would need."""

    def run_measured(self, argv, env=None):
        """Runs argv to its end; returns the CompletedProcess and the peak
        resident size in MiB of it and the children it waited for."""
        with open(os.path.join(self.scratch, "stdout"), "w+") as out, \
                open(os.path.join(self.scratch, "stderr"), "w+") as err:
            proc = subprocess.Popen([str(a) for a in argv], cwd=self.scratch, env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err)
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
            out.seek(0)
            err.seek(0)
            completed = subprocess.CompletedProcess(argv, proc.returncode, out.read(), err.read())
        return completed, usage.ru_maxrss / 1024

    def assertWithin(self, peak, budget, binary):
        budget *= 4 if sanitized(binary) else 1
        self.assertLess(peak, budget, "peak resident size %.0f MiB" % peak)

    def test_change_list_of_100000_lines(self):
        # Names that are not package names reach no tool: each is a failed check.
        self.write("changes", "".join("Upgrade Pkg_%d 1.0-1 -> 1.1-1\n" % i for i in range(100000)))
        proc, peak = self.run_measured([self.surfscan, "-mode", "abi", "-filename", "changes"])
        self.assertEqual(proc.returncode, 1, proc.stderr[-2000:])
        self.assertIn("Pkg_99999", proc.stdout)
        self.assertWithin(peak, 256, self.surfscan)

    def test_header_of_10_megabytes(self):
        # The old version's header is small, so nearly every declaration of the new one is added.
        trees = os.path.join(self.scratch, "trees")
        base.write_source_tree(trees, "big", "1.0", 64 * 1024)
        base.write_source_tree(trees, "big", "1.1", 10 * 1024 * 1024)
        proc, peak = self.run_measured(
            [self.surfscan, "-pkgname", "big", "-oldversion", "1.0-1", "-newversion", "1.1-1"],
            env=self.env(SURFSCAN_APT_TOOL=base.PACKAGE_TOOL, FAULT_TOOL_MODE="source", FAULT_TOOL_TREES=trees))
        self.assertIn("Have change: big 1.0-1 --> 1.1-1", proc.stdout, proc.stdout[-2000:] + proc.stderr)
        with open(os.path.join(self.scratch, "sources", "new", "big-1.1", "debian", "api.json")) as f:
            [line] = f.read().splitlines()
        self.assertGreater(len(json.loads(line)["Functions"]), 70000)
        with open(os.path.join(self.scratch, "report", "api", "big.txt")) as f:
            self.assertGreater(sum(1 for l in f if re.match(r"\[Add(_export)?_fun\] : ", l)), 70000)
        self.assertWithin(peak, BUDGET_10MB_HEADER, self.surfscan)

    def test_image_manifest_of_50000_packages(self):
        packages = [("package-%d" % i, "1.%d-1" % i) for i in range(50000)]
        base.images.build_image(os.path.join(self.scratch, "a.iso"), packages=packages)
        proc, peak = self.run_measured([self.imgdelta, "a.iso"])
        self.assertEqual(proc.returncode, 0, proc.stdout[-2000:])
        self.assertEqual(len([l for l in proc.stdout.splitlines() if "package-" in l]), 50000)
        self.assertWithin(peak, 256, self.imgdelta)
