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
SUDO_PASSWORD = "s3cret phrase"

# dpkg databases of an old and a new image with renamed packages: a t64 rename
# tied by Provides, Replaces and Breaks (with a second package of the source that
# names the old one too), a soname bump of one source, an old library with two
# same-source candidates (left unpaired), and a rename whose version goes down.
RENAME_OLD = "\n".join([
    images.status_record("libssl3", "3.0.11-1", source="openssl", size="6000"),
    images.status_record("libicu72", "72.1-3", source="icu", size="36000"),
    images.status_record("libfoo1", "1.0", source="foo"),
    images.status_record("libbar2", "2.0", source="bar"),
    images.status_record("kept", "1.0"),
])
RENAME_NEW = "\n".join([
    images.status_record("libssl3t64", "3.3.1-1", source="openssl", size="8000",
                         extra=["Replaces: libssl3", "Provides: libssl3 (= 3.3.1-1)",
                                "Breaks: ssh (<< 1:9), libssl3 (<< 3.3.1-1)"]),
    images.status_record("openssl-provider-legacy", "3.3.1-1", source="openssl",
                         extra=["Replaces: libssl3", "Breaks: libssl3 (<< 3.3.1-1)"]),
    images.status_record("libicu76", "76.1-4", source="icu (76.1-4)", size="37000"),
    images.status_record("libfoo2", "2.0", source="foo"),
    images.status_record("libfoo3", "3.0", source="foo"),
    images.status_record("libbar2t64", "1.5", source="bar", extra=["Provides: libbar2", "Replaces: libbar2"]),
    images.status_record("kept", "1.0"),
])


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

    def root_env(self, password=SUDO_PASSWORD, **variables):
        """Returns an environment for reading images as root through the test sudo."""
        env = self.env(IMGDELTA_AS_ROOT="true", IMGDELTA_PASSWORD=password,
                       SUDO_STANDIN_PASSWORD=SUDO_PASSWORD,
                       SUDO_STANDIN_LOG=os.path.join(self.scratch, "sudo.log"), **variables)
        env["PATH"] = SUDO_DIR + os.pathsep + env.get("PATH", "")
        return env

    def imgdelta(self, *args, env=None, **variables):
        return self.run([self.binary] + list(args), env=env or self.env(**variables), timeout=DEADLINE)

    def lines(self, proc):
        return sorted(proc.stdout.splitlines())

    def scratch_entries(self):
        return sorted(os.listdir(self.scratch))
