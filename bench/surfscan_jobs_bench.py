#!/usr/bin/python3
"""Benchmark: surfscan over a change list of the test world at -jobs 1 and at
-jobs N, in API and ABI mode, with the real apt on the local repository and
with a stand-in that waits before each apt call as a network fetch would.
Every -jobs N run must print and write what -jobs 1 did; the figure is the
wall-time ratio of the two.

usage: surfscan_jobs_bench.py SURFSCAN [JOBS...]   (JOBS: 2 by default)"""

import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

from world import repo  # noqa: E402
from world.apt import AptEnvironment  # noqa: E402

SLOW_TOOL = os.path.join(HERE, "slow_package_tool")
LOG_STAMP = re.compile(rb"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ", re.MULTILINE)
ABI_LINES = ["Upgrade libfoo1 1.0-1 -> 1.1-1", "Upgrade libbar2 1:2.0 -> 1:2.1", "Upgrade bar-utils 1:2.0 -> 1:2.1",
             "Upgrade bar-plugins 1:2.0 -> 1:2.1", "Upgrade baz 3.2 -> 3.2+b1", "Upgrade libfoo-dev 1.0-1 -> 1.1-1"]
# API mode checks each source package once: the world's four.
API_LINES = ["Upgrade libfoo1 1.0-1 -> 1.1-1", "Upgrade libbar2 1:2.0 -> 1:2.1", "Upgrade baz 3.2 -> 3.2+b1",
             "Upgrade hostile-doc 1.0 -> 1.1"]
SCENARIOS = [  # mode, list lines, package tool, what it stands for
    ("abi", ABI_LINES * 4, None, "local repository"),
    ("abi", ABI_LINES * 2, SLOW_TOOL, "0.5 s fetch latency"),
    ("api", API_LINES, None, "local repository"),
    ("api", API_LINES, SLOW_TOOL, "0.5 s fetch latency"),
]


def tree(root):
    found = {}
    for directory, _, files in os.walk(root):
        for name in files:
            with open(os.path.join(directory, name), "rb") as f:
                found[os.path.relpath(os.path.join(directory, name), root)] = f.read()
    return found


def scan(binary, workdir, env, mode, lines, jobs):
    """Runs one check of the list in a fresh directory; returns seconds and what it showed and wrote."""
    os.makedirs(workdir)
    with open(os.path.join(workdir, "changes.txt"), "w") as f:
        f.write("".join(line + "\n" for line in lines))
    start = time.monotonic()
    proc = subprocess.run([binary, "-mode", mode, "-filename", "changes.txt", "-jobs", str(jobs)], cwd=workdir,
                          env=env, capture_output=True)
    seconds = time.monotonic() - start
    return seconds, (proc.returncode, proc.stdout, LOG_STAMP.sub(b"", proc.stderr), tree(os.path.join(workdir, "report")))


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(argv[1])
    job_counts = [int(j) for j in argv[2:]] or [2]
    with tempfile.TemporaryDirectory() as work:
        repo.build(os.path.join(work, "world"))
        apt = AptEnvironment(os.path.join(work, "world"), os.path.join(work, "apt-state"))
        for number, (mode, lines, tool, label) in enumerate(SCENARIOS):
            env = {k: v for k, v in apt.env.items() if not k.startswith("SURFSCAN_")}
            if tool:
                env["SURFSCAN_APT_TOOL"] = tool
            base = os.path.join(work, "run%d" % number)
            one, expected = scan(binary, base + "-1", env, mode, lines, 1)
            figures = []
            for jobs in job_counts:
                seconds, got = scan(binary, base + "-%d" % jobs, env, mode, lines, jobs)
                if got != expected:
                    print("-jobs %d showed or wrote other things than -jobs 1 (%s, %s)" % (jobs, mode, label))
                    return 1
                figures.append("-jobs %d %.2f s (%.2fx)" % (jobs, seconds, one / seconds))
            print("%s mode, %d packages, %s: -jobs 1 %.2f s; %s" % (mode, len(lines), label, one, "; ".join(figures)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
