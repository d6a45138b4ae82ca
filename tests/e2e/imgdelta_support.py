"""Helpers shared by the imgdelta suites: the binary, images in the scratch
directory, and environments for the tool stand-ins."""

import os

from support import ScratchTestCase
from world.images import build as images

SOURCE_DIR = os.environ.get("KIT_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))
SUDO_DIR = os.path.join(SOURCE_DIR, "tests", "world", "sudo")
SHOW_TOOL = os.path.join(SOURCE_DIR, "tests", "world", "images", "show_tool")
WORKBOOK = "镜像预装包报告.xlsx"
# A safety net against a run that hangs on a hostile input, not a measurement.
DEADLINE = 120


class ImgdeltaTestCase(ScratchTestCase):

    def setUp(self):
        super().setUp()
        self.binary = os.environ["KIT_IMGDELTA"]

    def image(self, name, **options):
        """Builds an image in the scratch directory and returns its file name."""
        images.build_image(os.path.join(self.scratch, name), **options)
        return name

    def env(self, **variables):
        """Returns a clean environment for imgdelta plus the given variables."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("IMGDELTA_")}
        env.update(variables)
        return env

    def imgdelta(self, *args, env=None, **variables):
        return self.run([self.binary] + list(args), env=env or self.env(**variables), timeout=DEADLINE)

    def lines(self, proc):
        return sorted(proc.stdout.splitlines())

    def scratch_entries(self):
        return sorted(os.listdir(self.scratch))
