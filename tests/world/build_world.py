#!/usr/bin/python3
"""Builds the test world into OUTDIR: OUTDIR/repo (an apt repository) and
OUTDIR/world.json (what it holds). Earlier builds are replaced."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from world import repo  # noqa: E402


def main(argv):
    if len(argv) != 2:
        print("usage: build_world.py OUTDIR", file=sys.stderr)
        return 2
    start = time.monotonic()
    try:
        world = repo.build(argv[1])
    except Exception as error:  # report the failing tool's output, not a trace
        print("build_world.py: %s" % error, file=sys.stderr)
        return 1
    print("test world: %d source packages, %d binary packages in %s (%.1f s)" % (
        sum(len(s["versions"]) for s in world["sources"].values()),
        sum(len(b) for b in world["binaries"].values()),
        world["repo"], time.monotonic() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
