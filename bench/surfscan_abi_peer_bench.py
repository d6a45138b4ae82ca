#!/usr/bin/python3
"""Benchmark: the ABI check of one package between two versions, fetch
included, against its peer on the same packages in the same run: `apt
download` of both package files, then `abipkgdiff` on them. Each package is
measured ROUNDS times, the two sides alternating which goes first, each run in
a fresh scratch directory; the figure is the median over packages of
surfscan's median time over the peer's.

usage: surfscan_abi_peer_bench.py SURFSCAN [ROUNDS] [PACKAGE OLD NEW]...
(APT_CONFIG must reach both versions; by default six Debian 12 -> 13 upgrades)"""

import os
import shutil
import statistics
import subprocess
import sys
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
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    surfscan = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rest = sys.argv[3:]
    packages = [tuple(rest[i:i + 3]) for i in range(0, len(rest), 3)] if rest else PACKAGES
    env = dict(os.environ, LC_ALL="C.UTF-8", ASAN_OPTIONS="detect_leaks=0")
    ratios = []
    print("%-14s %10s %10s %7s" % ("package", "surfscan", "peer", "ratio"))
    for package, old, new in packages:
        ours, peers = [], []
        for round in range(rounds):
            if round % 2 == 0:
                ours.append(surfscanRun(surfscan, package, old, new, env))
                peers.append(peerRun(package, old, new, env))
            else:
                peers.append(peerRun(package, old, new, env))
                ours.append(surfscanRun(surfscan, package, old, new, env))
        ratio = statistics.median(ours) / statistics.median(peers)
        ratios.append(ratio)
        print("%-14s %9.2fs %9.2fs %7.2f" % (package, statistics.median(ours), statistics.median(peers), ratio),
              flush=True)
    print("median ratio surfscan/peer: %.2f" % statistics.median(ratios))


if __name__ == "__main__":
    main()
