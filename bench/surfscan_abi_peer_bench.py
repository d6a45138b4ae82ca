#!/usr/bin/python3
"""Benchmark: the ABI check of one package between two versions, fetch
included, against its peer on the same packages in the same run: `apt
download` of both package files, then `abipkgdiff` on them. Each package is
measured ROUNDS times, the sides taking turns at going first, each run in a
fresh scratch directory; the figure is the median over packages of
surfscan's median time over the peer's. With --baseline, an older surfscan
binary is measured in the same rounds, so before and after share the
machine's load.

usage: surfscan_abi_peer_bench.py SURFSCAN [--baseline OLD_SURFSCAN] [ROUNDS] [PACKAGE OLD NEW]...
(APT_CONFIG must reach both versions; by default six Debian 12 -> 13 upgrades)"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

PACKAGES = [
    ("libsqlite3-0", "3.40.1-2+deb12u2", "3.46.1-7+deb13u2"),
    ("zlib1g", "1:1.2.13.dfsg-1+deb12u1", "1:1.3.dfsg+really1.3.1-1+deb13u1"),
    ("libstdc++6", "12.2.0-14+deb12u1", "14.2.0-19"),
    ("libbinutils", "2.40-2", "2.44-3"),
    ("libc6", "2.36-9+deb12u15", "2.41-12+deb13u6"),
    ("zlib1g-dev", "1:1.2.13.dfsg-1+deb12u1", "1:1.3.dfsg+really1.3.1-1+deb13u1"),
]


def timed(argv, cwd, env, accept=(0,)):
    start = time.monotonic()
    proc = subprocess.run(argv, cwd=cwd, env=env, capture_output=True, text=True)
    elapsed = time.monotonic() - start
    if proc.returncode not in accept:
        raise RuntimeError("%s: status %d\n%s%s" % (" ".join(argv), proc.returncode, proc.stdout, proc.stderr))
    return elapsed


def surfscanRun(surfscan, package, old, new, env):
    scratch = tempfile.mkdtemp(prefix="abi-bench-surfscan-")
    try:
        return timed([surfscan, "-mode", "abi", "-pkgname", package, "-oldversion", old, "-newversion", new],
                     scratch, env)
    finally:
        shutil.rmtree(scratch)


def peerRun(package, old, new, env):
    scratch = tempfile.mkdtemp(prefix="abi-bench-peer-")
    try:
        start = time.monotonic()
        timed(["apt", "download", "%s=%s" % (package, old), "%s=%s" % (package, new)], scratch, env)
        files = {name.split("_")[1].replace("%3a", ":"): name for name in os.listdir(scratch)}
        # abipkgdiff exits with abidiff's bit field: 4 and 12 are verdicts, not failures.
        timed(["abipkgdiff", files[old], files[new]], scratch, env, accept=(0, 4, 12))
        return time.monotonic() - start
    finally:
        shutil.rmtree(scratch)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("surfscan")
    parser.add_argument("--baseline")
    parser.add_argument("rest", nargs="*")
    arguments = parser.parse_intermixed_args()
    rest = arguments.rest
    rounds = int(rest.pop(0)) if rest and rest[0].isdigit() else 3
    packages = [tuple(rest[i:i + 3]) for i in range(0, len(rest), 3)] if rest else PACKAGES
    env = dict(os.environ, LC_ALL="C.UTF-8", ASAN_OPTIONS="detect_leaks=0")
    sides = [("surfscan", lambda p, o, n, b=os.path.abspath(arguments.surfscan): surfscanRun(b, p, o, n, env)),
             ("peer", lambda p, o, n: peerRun(p, o, n, env))]
    if arguments.baseline:
        sides.append(("baseline",
                      lambda p, o, n, b=os.path.abspath(arguments.baseline): surfscanRun(b, p, o, n, env)))
    ratios = {"surfscan": [], "baseline": []}
    print("%-14s" % "package" + "".join("%10s" % name for name, _ in sides) + "   ratio" +
          (" before" if arguments.baseline else ""))
    for package, old, new in packages:
        times = {name: [] for name, _ in sides}
        for turn in range(rounds):
            # Each side in turn goes first, so none always meets a cold or a warm machine.
            for name, run in sides[turn % len(sides):] + sides[:turn % len(sides)]:
                times[name].append(run(package, old, new))
        medians = {name: statistics.median(values) for name, values in times.items()}
        line = "%-14s" % package + "".join("%9.2fs" % medians[name] for name, _ in sides)
        for name in ("surfscan", "baseline"):
            if name in medians:
                ratios[name].append(medians[name] / medians["peer"])
                line += " %6.2f" % ratios[name][-1]
        print(line, flush=True)
    print("median ratio surfscan/peer: %.2f" % statistics.median(ratios["surfscan"]))
    if arguments.baseline:
        print("median ratio baseline/peer: %.2f" % statistics.median(ratios["baseline"]))


if __name__ == "__main__":
    main()
