"""Shared scaffolding for end-to-end suites: a scratch directory per test,
kept when the test fails, and helpers to run programs and reach the world."""

import os
import re
import shutil
import subprocess
import sys
import unittest

from world.apt import AptEnvironment


class ScratchTestCase(unittest.TestCase):
    """A test with its own scratch directory under KIT_SCRATCH_ROOT."""

    def setUp(self):
        root = os.environ.get("KIT_SCRATCH_ROOT") or os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "test-scratch")
        name = re.sub(r"[^A-Za-z0-9_.-]", "_", self.id())
        self.scratch = os.path.join(os.path.abspath(root), name)
        shutil.rmtree(self.scratch, ignore_errors=True)
        os.makedirs(self.scratch)
        self.world_dir = os.environ.get("KIT_WORLD_DIR", "")
        self._apt = None

    def tearDown(self):
        if self._testPassed():
            shutil.rmtree(self.scratch, ignore_errors=True)
        else:
            print("\nscratch kept: %s" % self.scratch, file=sys.stderr)

    def _testPassed(self):
        # unittest has already filed this test's failures (and those of its
        # subtests) on the result by the time tearDown runs.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is None:
            return True
        for test, _ in list(result.failures) + list(result.errors):
            if getattr(test, "test_case", test) is self:
                return False
        return True

    def run(self, argv=None, cwd=None, env=None, input=None, result=None, timeout=None):
        """Runs argv (in the scratch directory unless cwd is given) and returns
        CompletedProcess with UTF-8 text output; a run longer than timeout
        seconds is killed and fails the test. Called with no argv (as unittest
        does) it runs the test itself."""
        if not isinstance(argv, (list, tuple)):
            return super().run(argv if argv is not None else result)
        return subprocess.run([str(a) for a in argv], cwd=cwd or self.scratch, env=env,
                              input=input, capture_output=True,
                              encoding="utf-8", errors="replace", timeout=timeout,
                              stdin=None if input is not None else subprocess.DEVNULL)

    def runBytes(self, argv, cwd=None, env=None, input=None):
        """Runs argv and returns CompletedProcess with byte output, for exact comparisons."""
        return subprocess.run([str(a) for a in argv], cwd=cwd or self.scratch, env=env,
                              input=input, capture_output=True,
                              stdin=None if input is not None else subprocess.DEVNULL)

    def path(self, *parts):
        """Returns the path of parts inside the scratch directory."""
        return os.path.join(self.scratch, *parts)

    def read(self, *parts):
        """Returns the UTF-8 text of the file at parts inside the scratch directory."""
        with open(self.path(*parts), encoding="utf-8") as f:
            return f.read()

    def apt_env(self):
        """Returns this test's AptEnvironment over the world, made on first use."""
        if self._apt is None:
            if not self.world_dir:
                self.skipTest("KIT_WORLD_DIR is not set")
            self._apt = AptEnvironment(self.world_dir, self.scratch)
        return self._apt
