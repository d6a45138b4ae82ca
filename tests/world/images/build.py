"""Builds small installation images (ISO 9660 with Rock Ridge names) the way
a distribution lays them out:

    /.disk/info                     "<name> <version> <arch> <date>"
    /live/filesystem.manifest       package list, "name<TAB>version" lines
      (or /live/filesystem.packages)
    /live/filesystem.qzmanifest     application list, an "appId" table
      (or /live/filesystem.qzpackages)
    /live/filesystem.squashfs       root filesystem holding var/lib/dpkg/status
"""

import os
import shutil
import subprocess
import tempfile


def status_record(name, version, status="install ok installed", source=None, size=None, arch="amd64",
                  extra=()):
    """Returns one dpkg status record (without the blank line that ends it)."""
    lines = ["Package: %s" % name, "Status: %s" % status, "Priority: optional"]
    if size is not None:
        lines.append("Installed-Size: %s" % size)
    lines += ["Maintainer: Test <test@example.org>", "Architecture: %s" % arch]
    if source is not None:
        lines.append("Source: %s" % source)
    lines.append("Version: %s" % version)
    lines.extend(extra)
    lines += ["Description: the %s package" % name, " A longer description line."]
    return "\n".join(lines) + "\n"


def package_list(packages, arch=None):
    """Returns the text of a package list from (name, version) pairs; with
    arch every name gets the ":arch" qualifier."""
    return "".join("%s%s\t%s\n" % (name, ":" + arch if arch else "", version) for name, version in packages)


def app_list(apps):
    """Returns an application list table from (appId, name, version) triples."""
    return "appId\tname\tversion\n" + "".join("%s\t%s\t%s\n" % app for app in apps)


class Symlink:
    """A symbolic link to put in an image's tree in place of a file's content."""

    def __init__(self, target):
        self.target = target


class Fifo:
    """A FIFO to put in an image's tree in place of a file's content."""


def _write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(content, Symlink):
        os.symlink(content.target, path)
        return
    if isinstance(content, Fifo):
        os.mkfifo(path)
        return
    mode = "wb" if isinstance(content, bytes) else "w"
    with open(path, mode, **({} if mode == "wb" else {"encoding": "utf-8"})) as f:
        f.write(content)


def build_squashfs(path, status_text, extra_files=None):
    """Makes a squashfs root filesystem whose var/lib/dpkg/status holds status_text
    (or is a Symlink or a Fifo); extra_files adds {path: content} to its tree.
    Returns path."""
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(path))) as tree:
        _write(os.path.join(tree, "var", "lib", "dpkg", "status"), status_text)
        for relative, content in (extra_files or {}).items():
            _write(os.path.join(tree, relative), content)
        subprocess.run(["mksquashfs", tree, path, "-noappend", "-quiet", "-no-progress", "-all-root"],
                       check=True, stdout=subprocess.DEVNULL)
    return path


def build_image(path, arch="amd64", packages=(), manifest_name="filesystem.manifest", manifest_text=None,
                apps=None, app_list_name="filesystem.qzmanifest", app_text=None, status=None,
                disk_info=None, files=None, tool="genisoimage", root_files=None):
    """Builds an image at path and returns path.

    arch        goes into /.disk/info as its next-to-last word; None leaves the file out
    packages    (name, version) pairs for /live/<manifest_name>; manifest_text overrides
    apps        (appId, name, version) triples for /live/<app_list_name>; app_text overrides
    status      text of var/lib/dpkg/status for /live/filesystem.squashfs (None: no squashfs),
                or a Symlink or a Fifo
    root_files  more {path: content} for the squashfs tree
    disk_info   the exact text of /.disk/info (overrides arch)
    files       more {path inside the image: content}; a content may be a Symlink
    tool        "genisoimage" or "xorriso"
    """
    path = os.path.abspath(path)
    with tempfile.TemporaryDirectory(dir=os.path.dirname(path)) as root:
        if disk_info is None and arch is not None:
            disk_info = "TestOS 1.0 %s 20240101\n" % arch
        if disk_info is not None:
            _write(os.path.join(root, ".disk", "info"), disk_info)
        if manifest_text is None and packages:
            manifest_text = package_list(packages)
        if manifest_text is not None:
            _write(os.path.join(root, "live", manifest_name), manifest_text)
        if app_text is None and apps:
            app_text = app_list(apps)
        if app_text is not None:
            _write(os.path.join(root, "live", app_list_name), app_text)
        if status is not None:
            os.makedirs(os.path.join(root, "live"), exist_ok=True)
            build_squashfs(os.path.join(root, "live", "filesystem.squashfs"), status, root_files)
        for relative, content in (files or {}).items():
            _write(os.path.join(root, relative.lstrip("/")), content)
        if tool == "xorriso":
            argv = ["xorriso", "-as", "mkisofs", "-R", "-quiet", "-o", path, root]
        else:
            argv = ["genisoimage", "-R", "-quiet", "-o", path, root]
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return path


def copy_image(source, path):
    """Copies an image (for tests that need one under another name)."""
    shutil.copyfile(source, path)
    return path


def build_samples(directory):
    """Builds the sample images of the demo into directory and returns their
    paths by name: an old and a new image for amd64 and for arm64."""
    os.makedirs(directory, exist_ok=True)
    base = [("base-files", "12.4"), ("bash", "5.2.15-2+b2"), ("coreutils", "9.1-1"), ("libc6", "2.36-9"),
            ("openssl", "3.0.9-1"), ("vim-tiny", "2:9.0.1378-2")]
    apps = [("org.example.editor", "Editor", "1.2.0"), ("org.example.viewer", "Viewer", "0.9")]
    samples = {
        "amd64-old.iso": dict(arch="amd64", packages=base + [("linux-image-6.1.0-9-amd64", "6.1.27-1"),
                                                             ("python3.10", "3.10.8-3")], apps=apps),
        "amd64-new.iso": dict(arch="amd64", packages=[("base-files", "12.4+deb12u1"), ("bash", "5.2.15-2+b2"),
                                                      ("coreutils", "9.1-1"), ("libc6", "2.36-9+deb12u1"),
                                                      ("openssl", "3.0.9-1"), ("vim-tiny", "2:9.0.1378-2"),
                                                      ("linux-image-6.1.0-10-amd64", "6.1.38-1"),
                                                      ("python3.11", "3.11.2-6")],
                              apps=[("org.example.editor", "Editor", "1.3.0")]),
        "arm64-old.iso": dict(arch="arm64", packages=base + [("linux-image-6.1.0-9-arm64", "6.1.27-1")]),
        "arm64-new.iso": dict(arch="arm64", packages=[("base-files", "12.4+deb12u1"), ("bash", "5.2.15-2"),
                                                      ("coreutils", "9.1-1"), ("libc6", "2.36-9+deb12u1"),
                                                      ("vim-tiny", "2:9.0.1378-2"), ("u-boot-tools", "2023.01+dfsg-2"),
                                                      ("linux-image-6.1.0-10-arm64", "6.1.38-1")]),
    }
    return {name: build_image(os.path.join(directory, name), **options) for name, options in samples.items()}
