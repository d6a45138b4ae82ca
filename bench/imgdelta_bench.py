#!/usr/bin/python3
"""Benchmark: imgdelta diffs two generated images of 3,000 packages each
(20% of versions changed, 100 added, 100 removed), once without a package
tool and with a stand-in tool that logs its calls: all of an image's
packages in one show run, against one run per package (the stand-in made
to refuse several names, so every package is asked alone, as before).

usage: imgdelta_bench.py IMGDELTA [--baseline]
--baseline also times the per-package design, one dpkg --compare-versions
child per changed package, for the ratio."""

import json
import os
import random
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

from world.images import build as images  # noqa: E402

SHOW_TOOL = os.path.join(HERE, "..", "tests", "world", "images", "show_tool")


def generate(rng):
    old = []
    for i in range(3000):
        name = "pkg%04d-%s" % (i, rng.choice(["lib", "utils", "common", "dev", "data"]))
        version = "%d:%d.%d.%d-%d" % (rng.choice([0, 0, 0, 1]), rng.randint(0, 9), rng.randint(0, 30),
                                      rng.randint(0, 99), rng.randint(1, 5))
        old.append((name, version))
    kept = old[100:]
    new = []
    for index, (name, version) in enumerate(kept):
        if index % 5 == 0:  # 20% change: upgrades, downgrades, equal spellings
            version = rng.choice([version + "+b1", version.replace("-", "~rc1-", 1), version + ".0",
                                  version.split(":", 1)[-1]])
        new.append((name, version))
    new += [("added%03d" % i, "1.0-%d" % i) for i in range(100)]
    return old, new


def timed(argv, env):
    start = time.monotonic()
    proc = subprocess.run(argv, env=env, capture_output=True, text=True, check=True)
    return time.monotonic() - start, proc.stdout


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(argv[1])
    rng = random.Random(7)
    old, new = generate(rng)
    with tempfile.TemporaryDirectory() as work:
        old_iso = images.build_image(os.path.join(work, "old.iso"), packages=old)
        new_iso = images.build_image(os.path.join(work, "new.iso"), packages=new)
        env = {k: v for k, v in os.environ.items() if not k.startswith("IMGDELTA_")}

        best = None
        for _ in range(3):
            seconds, out = timed([binary, old_iso, new_iso], env)
            best = seconds if best is None else min(best, seconds)
        kinds = {}
        for line in out.splitlines():
            kinds[line.split(" ")[0]] = kinds.get(line.split(" ")[0], 0) + 1
        print("diff without package tool: %.3f s (best of 3); changes %s" % (best, json.dumps(kinds, sort_keys=True)))

        figures = {}
        for mode, extra in (("batched", {}), ("one run per package", {"SHOW_TOOL_ONE_NAME": "1"})):
            log = os.path.join(work, "calls.log")
            if os.path.exists(log):
                os.remove(log)
            tool_env = dict(env, IMGDELTA_APT_TOOL=SHOW_TOOL, SHOW_TOOL_LOG=log, **extra)
            seconds, out = timed([binary, old_iso, new_iso], tool_env)
            with open(log) as f:
                calls = [tuple(line.rstrip("\n").split("\t")) for line in f]
            figures[mode] = (seconds, len(calls), out)
            print("diff with the stand-in tool, %s: %.3f s; %d tool calls (%d distinct packages)"
                  % (mode, seconds, len(calls), len({n for n, _ in old} | {n for n, _ in new})))
        batched, single = figures["batched"], figures["one run per package"]
        print("batched show: %.0fx fewer tool starts, %.1fx faster, diff %s" % (
            single[1] / batched[1], single[0] / batched[0], "identical" if batched[2] == single[2] else "DIFFERENT"))

        if "--baseline" in argv:
            old_versions = dict(old)
            start = time.monotonic()
            runs = 0
            for name, version in new:
                if name not in old_versions:
                    continue
                runs += 1
                if subprocess.run(["dpkg", "--compare-versions", version, "gt", old_versions[name]]).returncode:
                    runs += 1
                    subprocess.run(["dpkg", "--compare-versions", old_versions[name], "gt", version])
            baseline = time.monotonic() - start
            print("baseline, one dpkg child per comparison: %.1f s for %d runs (%.0fx the in-process diff)"
                  % (baseline, runs, baseline / best))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
