#!/usr/bin/python3
"""Benchmark: pkgledger over a list of the test world's packages (sources
and binaries, each several times, as a real list repeats shared packages),
against the real apt-cache and apt on the local repository. apt-cache runs
through a wrapper that counts its starts.

usage: pkgledger_bench.py PKGLEDGER [BASELINE_PKGLEDGER]
Measures -jobs 1 and -jobs 2 of PKGLEDGER (reports compared byte for byte),
and, given a baseline binary (the one-question-one-run design), the same
list with it: apt-cache starts and time, as ratios."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

from world import repo  # noqa: E402
from world.apt import AptEnvironment  # noqa: E402

NAMES = ["libfoo", "bar", "baz", "libfoo1", "libbar2", "bar-utils", "libfoo-dev", "foo-common", "libbar-dev"]
LIST = "\n".join(NAMES * 3) + "\n"


def run(binary, work, env, *args):
    """One run in a fresh directory: seconds, apt-cache starts, report bytes."""
    os.makedirs(work)
    with open(os.path.join(work, "list"), "w") as f:
        f.write(LIST)
    log = os.path.join(work, "apt-cache.log")
    start = time.monotonic()
    subprocess.run([binary, "-filename", "list", "-output", "json"] + list(args), cwd=work,
                   env=dict(env, APT_CACHE_LOG=log), check=True, capture_output=True)
    seconds = time.monotonic() - start
    with open(log) as f:
        starts = len(f.read().splitlines())
    with open(os.path.join(work, "report.json"), "rb") as f:
        return seconds, starts, f.read()


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as work:
        world = os.path.join(work, "world")
        repo.build(world)
        env = AptEnvironment(world, work).env
        bindir = os.path.join(work, "bin")
        os.mkdir(bindir)
        with open(os.path.join(bindir, "apt-cache"), "w") as f:
            f.write('#!/bin/sh\necho "$*" >> "$APT_CACHE_LOG"\nexec %s "$@"\n' % shutil.which("apt-cache"))
        os.chmod(os.path.join(bindir, "apt-cache"), 0o755)
        env["PATH"] = bindir + os.pathsep + env["PATH"]

        print("list: %d lines of %d packages" % (len(NAMES) * 3, len(NAMES)))
        one = run(binary, os.path.join(work, "one"), env, "-jobs", "1")
        two = run(binary, os.path.join(work, "two"), env, "-jobs", "2")
        print("-jobs 1: %.2f s, %d apt-cache starts" % one[:2])
        print("-jobs 2: %.2f s, %d apt-cache starts (%.2fx faster), report %s" %
              (two[0], two[1], one[0] / two[0], "identical" if two[2] == one[2] else "DIFFERENT"))
        if len(argv) > 2:
            old = run(os.path.abspath(argv[2]), os.path.join(work, "old"), env)
            print("baseline: %.2f s, %d apt-cache starts; memo: %.1fx fewer starts, %.2fx faster, report %s" %
                  (old[0], old[1], old[1] / one[1], old[0] / one[0], "identical" if old[2] == one[2] else "DIFFERENT"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
