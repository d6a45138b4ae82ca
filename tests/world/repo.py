"""Builds the sample apt repository: source packages made by dpkg-source from
the trees under packages/, binary packages made by dpkg-deb from staged trees
holding objects compiled here, and indexes made by apt-ftparchive.

The layout is a classic one, usable by apt through
  deb [trusted=yes] file:OUTDIR/repo stable main
  deb-src [trusted=yes] file:OUTDIR/repo stable main
and OUTDIR/world.json describes every package for the tests."""

import gzip
import json
import os
import shutil
import subprocess
import tarfile
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGES = os.path.join(HERE, "packages")
SUITE = "stable"
COMPONENT = "main"


def _run(argv, cwd=None):
    proc = subprocess.run(argv, cwd=cwd, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)
    if proc.returncode != 0:
        raise RuntimeError("%s failed (status %d):\n%s%s" % (
            " ".join(argv), proc.returncode, proc.stdout, proc.stderr))
    return proc.stdout


def _output(argv):
    return _run(argv).strip()


def _stripEpoch(version):
    return version.split(":", 1)[1] if ":" in version else version


def _upstream(version):
    plain = _stripEpoch(version)
    return plain.rsplit("-", 1)[0] if "-" in plain else plain


def _parseControl(path):
    """Returns the stanzas of a deb822 file as ordered dicts (folded lines kept)."""
    stanzas, current, key = [], {}, None
    with open(path) as f:
        for line in f.read().splitlines():
            if not line.strip():
                if current:
                    stanzas.append(current)
                current, key = {}, None
            elif line[0] in " \t":
                current[key] += "\n" + line
            else:
                key, value = line.split(":", 1)
                current[key] = value.strip()
    if current:
        stanzas.append(current)
    return stanzas


# What each binary package holds, as (path in the package, how to make it):
# ("file", path below the build directory), ("link", target), ("text", content).
def _libfooLayout(ma, upstream):
    real = "libfoo.so.%s.0" % upstream
    lib = "usr/lib/%s/" % ma
    # 1.0 predates the merged-/usr layout, as Debian 12's zlib does: its
    # library lives in /lib and the -dev link points there by an absolute path.
    runtime = "lib/%s/" % ma if upstream == "1.0" else lib
    devlink = "/" + runtime + real if upstream == "1.0" else "libfoo.so.1"
    return {
        "libfoo1": [(runtime + real, ("file", real)),
                    (runtime + "libfoo.so.1", ("link", real))],
        "libfoo-dev": [("usr/include/foo/foo.h", ("source", "include/foo/foo.h")),
                       ("usr/include/foo/types.h", ("source", "include/foo/types.h")),
                       (lib + "libfoo.so", ("link", devlink)),
                       (lib + "libfoo.a", ("file", "libfoo.a"))],
        "foo-common": [("usr/share/foo/foo.conf", ("source", "doc/foo.conf"))],
        "libfoo-doc": [("usr/share/doc/libfoo-doc/manual.txt", ("source", "doc/manual.txt"))],
    }


def _libfooBuild(tree, out, ma, upstream):
    includes = ["-I", os.path.join(tree, "include"), "-I", os.path.join(tree, "src")]
    _run(["gcc", "-shared", "-fPIC", "-O2", "-Wl,-soname,libfoo.so.1"] + includes +
         [os.path.join(tree, "src", "foo.c"), "-o", os.path.join(out, "libfoo.so.%s.0" % upstream)])
    # abidiff aborts on a static archive (SIGABRT), as on Debian's libz.a.
    _run(["gcc", "-c", "-O2"] + includes +
         [os.path.join(tree, "src", "foo.c"), "-o", os.path.join(out, "foo.o")])
    _run(["ar", "rcD", os.path.join(out, "libfoo.a"), os.path.join(out, "foo.o")])


def _barLayout(ma, upstream):
    lib = "usr/lib/%s/" % ma
    return {
        "libbar2": [(lib + "libbar.so.2", ("file", "libbar.so.2"))],
        "libbar-dev": [("usr/include/bar.h", ("source", "bar.h")),
                       (lib + "libbar.so", ("link", "libbar.so.2"))],
        "bar-utils": [("usr/bin/bar-tool", ("file", "bar-tool"))],
        "bar-plugins": [(lib + "bar/plugins/broken.so", ("file", "broken.so"))],
    }


def _barBuild(tree, out, ma, upstream):
    _run(["gcc", "-shared", "-fPIC", "-g", "-O0", "-Wl,-soname,libbar.so.2",
          os.path.join(tree, "bar.c"), "-o", os.path.join(out, "libbar.so.2")])
    # An emptied dynamic string table: still an object to libelf, abidiff
    # cannot read its symbols and exits with its error bit (status 1).
    empty = os.path.join(out, "empty")
    open(empty, "w").close()
    _run(["gcc", "-shared", "-fPIC", "-O2", os.path.join(tree, "bar.c"),
          "-o", os.path.join(out, "plugin.so")])
    _run(["objcopy", "--update-section", ".dynstr=" + empty,
          os.path.join(out, "plugin.so"), os.path.join(out, "broken.so")])
    _run(["gcc", "-O2", os.path.join(tree, "tools", "bar-tool.c"),
          "-o", os.path.join(out, "bar-tool")])


def _bazLayout(ma, upstream):
    return {"baz": [("usr/bin/baz", ("file", "baz"))]}


def _bazBuild(tree, out, ma, upstream):
    _run(["gcc", "-O2", os.path.join(tree, "baz.c"), "-o", os.path.join(out, "baz")])


def _quuxLayout(ma, upstream):
    lib = "usr/lib/%s/" % ma
    # 2.0 renames the runtime package as Debian 13's 64-bit time_t transition did.
    runtime = "libquux1" if upstream == "1.0" else "libquux1t64"
    return {
        runtime: [(lib + "libquux.so.1", ("file", "libquux.so.1"))],
        "libquux-dev": [("usr/include/quux.h", ("source", "include/quux.h")),
                        (lib + "libquux.so", ("link", "libquux.so.1"))],
    }


def _quuxBuild(tree, out, ma, upstream):
    _run(["gcc", "-shared", "-fPIC", "-g", "-O0", "-Wl,-soname,libquux.so.1",
          "-I", os.path.join(tree, "include"), os.path.join(tree, "quux.c"),
          "-o", os.path.join(out, "libquux.so.1")])


def _graultLayout(ma, upstream):
    headers = [("usr/include/grault/grault.h", ("source", "include/grault.h")),
               ("usr/include/grault/graultconfig.h", ("file", "graultconfig.h"))]
    if upstream == "1.1":
        headers += [("usr/include/grault/graulterr.h", ("source", "include/graulterr.h")),
                    ("usr/include/grault/graultfile.h", ("source", "include/graultfile.h"))]
    return {"libgrault-dev": headers}


def _graultBuild(tree, out, ma, upstream):
    """Generates graultconfig.h, which only the -dev package holds (as sqlite3.h
    or libxml2's xmlversion.h): 1.0 turns the ICU fields on, 1.1 adds a function."""
    lines = ["#ifndef GRAULT_CONFIG_H", "#define GRAULT_CONFIG_H"]
    if upstream == "1.0":
        lines += ["#define GRAULT_WITH_ICU 1"]
    else:
        lines += ["/* #undef GRAULT_WITH_ICU */", "int grault_config_version(void);"]
    lines += ["int grault_config_flags(void);", "#endif", ""]
    with open(os.path.join(out, "graultconfig.h"), "w") as f:
        f.write("\n".join(lines))


def _hostileLayout(ma, upstream):
    return {}


def _hostileBuild(tree, out, ma, upstream):
    pass


def _hostileTree(tree, outdir):
    """Adds what git cannot hold, or must point at this machine: a FIFO named
    COPYING, COPYRIGHT linked to /dev/zero and doc/copyright linked to a host
    file (written here) whose licence must never reach an inventory."""
    host = os.path.join(outdir, "host-licence")
    with open(host, "w") as f:
        f.write("License: Host-Secret\n")
    os.mkfifo(os.path.join(tree, "COPYING"))
    os.symlink("/dev/zero", os.path.join(tree, "COPYRIGHT"))
    os.makedirs(os.path.join(tree, "doc"))
    os.symlink(host, os.path.join(tree, "doc", "copyright"))


def _quxLayout(ma, upstream):
    return {}


def _quxBuild(tree, out, ma, upstream):
    pass


# Source package versions of the world. "licenses" is the set of licence
# names that the copyright files of the unpacked source yield; "binnmus"
# are binary-only rebuilds published with a "+bN" version beside the
# binaries of the source version, "rebuilt" ones published instead of them.
SOURCES = [
    {"name": "libfoo", "version": "1.0-1", "dir": "libfoo/1.0", "format": "3.0 (quilt)",
     "layout": _libfooLayout, "build": _libfooBuild, "doc_links": {"libfoo-dev": "libfoo1"},
     "licenses": ["LGPL-2.1+", "GPL-2+ with OpenSSL exception", "MIT", "LGPL-2.1"]},
    {"name": "libfoo", "version": "1.1-1", "dir": "libfoo/1.1", "format": "3.0 (quilt)",
     "layout": _libfooLayout, "build": _libfooBuild, "doc_links": {"libfoo-dev": "libfoo1"},
     "licenses": ["LGPL-2.1+", "GPL-2+ with OpenSSL exception", "MIT", "LGPL-2.1", "GPL-3"]},
    {"name": "bar", "version": "1:2.0", "dir": "bar/2.0", "format": "3.0 (native)",
     "layout": _barLayout, "build": _barBuild, "binnmus": {"libbar2": "1:2.0+b1"},
     "licenses": ["BSD-3-clause"]},
    {"name": "bar", "version": "1:2.1", "dir": "bar/2.1", "format": "3.0 (native)",
     "layout": _barLayout, "build": _barBuild, "licenses": ["BSD-3-clause"]},
    {"name": "baz", "version": "3.2", "dir": "baz/3.2", "format": "3.0 (native)",
     "layout": _bazLayout, "build": _bazBuild, "binnmus": {"baz": "3.2+b1"},
     "licenses": ["Apache-2.0"]},
    {"name": "grault", "version": "1.0", "dir": "grault/1.0", "format": "3.0 (native)",
     "layout": _graultLayout, "build": _graultBuild, "licenses": ["BSD-3-clause"]},
    # Its -dev package exists only as a binNMU, as trixie's zlib1g-dev is +deb13u1.
    {"name": "grault", "version": "1.1", "dir": "grault/1.1", "format": "3.0 (native)",
     "layout": _graultLayout, "build": _graultBuild, "rebuilt": {"libgrault-dev": "1.1+b1"},
     "licenses": ["BSD-3-clause"]},
    # Built by debhelper (dpkg-buildpackage), so dh_strip makes libqux1-dbgsym
    # as Debian does: only the debug package shows that qux_point's layout changes.
    {"name": "qux", "version": "1.0", "dir": "qux/1.0", "format": "3.0 (native)",
     "layout": _quxLayout, "build": _quxBuild, "debhelper": True, "licenses": ["MIT"]},
    {"name": "qux", "version": "1.1", "dir": "qux/1.1", "format": "3.0 (native)",
     "layout": _quxLayout, "build": _quxBuild, "debhelper": True, "licenses": ["MIT"]},
    # Two libraries of one source (as zlib and minizip), built by debhelper with
    # a -dbgsym package each: 1.0 -> 1.1 gives every joined API/ABI verdict once.
    {"name": "corge", "version": "1.0", "dir": "corge/1.0", "format": "3.0 (native)",
     "layout": _quxLayout, "build": _quxBuild, "debhelper": True, "licenses": ["MIT"]},
    {"name": "corge", "version": "1.1", "dir": "corge/1.1", "format": "3.0 (native)",
     "layout": _quxLayout, "build": _quxBuild, "debhelper": True, "licenses": ["MIT"]},
    {"name": "quux", "version": "1.0", "dir": "quux/1.0", "format": "3.0 (native)",
     "layout": _quuxLayout, "build": _quuxBuild, "licenses": ["MIT"]},
    {"name": "quux", "version": "2.0", "dir": "quux/2.0", "format": "3.0 (native)",
     "layout": _quuxLayout, "build": _quuxBuild, "licenses": ["MIT"]},
    {"name": "hostile", "version": "1.0", "dir": "hostile/1.0", "format": "3.0 (native)",
     "layout": _hostileLayout, "build": _hostileBuild, "prepare": _hostileTree,
     "licenses": ["Hostile-Own"]},
    {"name": "hostile", "version": "1.1", "dir": "hostile/1.1", "format": "3.0 (native)",
     "layout": _hostileLayout, "build": _hostileBuild, "prepare": _hostileTree,
     "licenses": ["Hostile-Own"]},
]


def _makeOrigTarball(tree, path, topdir):
    """Packs the upstream part of a tree (all but debian/) as NAME_UPSTREAM.orig.tar.gz."""
    def upstreamOnly(info):
        rel = info.name.split("/", 1)[1] if "/" in info.name else ""
        if rel == "debian" or rel.startswith("debian/"):
            return None
        info.uid = info.gid = 0
        info.uname = info.gname = "root"
        return info
    with tarfile.open(path, "w:gz") as tar:
        tar.add(tree, arcname=topdir, filter=upstreamOnly)


def _buildSource(src, staging, pooldir, outdir):
    """Runs dpkg-source -b on a copy of the tree, completed by the source's
    "prepare" step if it has one; returns the files it made."""
    name, version = src["name"], src["version"]
    upstream = _upstream(version)
    workdir = os.path.join(staging, "src", "%s_%s" % (name, _stripEpoch(version)))
    os.makedirs(workdir)
    topdir = "%s-%s" % (name, upstream)
    tree = os.path.join(workdir, topdir)
    shutil.copytree(os.path.join(PACKAGES, src["dir"]), tree, symlinks=True)
    if "prepare" in src:
        src["prepare"](tree, outdir)
    if src["format"] == "3.0 (quilt)":
        _makeOrigTarball(tree, os.path.join(workdir, "%s_%s.orig.tar.gz" % (name, upstream)),
                         topdir)
    _run(["dpkg-source", "-b", topdir], cwd=workdir)
    made = sorted(f for f in os.listdir(workdir) if f != topdir)
    for f in made:
        shutil.copy2(os.path.join(workdir, f), os.path.join(pooldir, f))
    return tree, made


def _controlText(fields):
    return "".join("%s: %s\n" % (k, v) for k, v in fields.items() if v)


def _installedSizeKib(root):
    total = 0
    for dirpath, _, files in os.walk(root):
        for f in files:
            path = os.path.join(dirpath, f)
            if not os.path.islink(path):
                total += os.path.getsize(path)
    return str(max(1, (total + 1023) // 1024))


def _gzipFile(text, path):
    # No name and no time in the header, as dh_compress writes it (gzip -9n).
    with open(path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as f:
            f.write(text.encode("utf-8"))


def _installChangelogs(tree, docdir, src, binversion, pkgarch):
    """Installs the source's debian/changelog as dh_installchangelogs does:
    changelog.gz for a native package, else changelog.Debian.gz, and for a
    binNMU its own entry in changelog.Debian.<arch>.gz. Returns the paths."""
    with open(os.path.join(tree, "debian", "changelog")) as f:
        text = f.read()
    native = src["format"] == "3.0 (native)"
    names = {"changelog.gz" if native else "changelog.Debian.gz": text}
    if binversion != src["version"]:
        names["changelog.Debian.%s.gz" % pkgarch] = (
            "%s (%s) unstable; urgency=low, binary-only=yes\n\n"
            "  * Binary-only non-maintainer upload for %s; no source changes.\n"
            "  * Rebuild against the new libfoo (Closes: #4242).\n\n"
            " -- Buildd <buildd@example.org>  Mon, 01 Jul 2024 12:00:00 +0000\n" % (src["name"], binversion, pkgarch))
    made = []
    for name, content in sorted(names.items()):
        _gzipFile(content, os.path.join(docdir, name))
        made.append("/usr/share/doc/%s/%s" % (os.path.basename(docdir), name))
    return made


def _buildBinary(stanza, srcstanza, src, binversion, tree, objdir, layout, staging,
                 pooldir, arch):
    """Stages one binary package, writes its DEBIAN/control and builds the .deb."""
    name = stanza["Package"]
    pkgarch = arch if stanza["Architecture"] == "any" else "all"
    root = os.path.join(staging, "deb", "%s_%s_%s" % (name, _stripEpoch(binversion), pkgarch))
    os.makedirs(os.path.join(root, "DEBIAN"))
    files = []
    for path, (kind, what) in layout.get(name, []):
        dest = os.path.join(root, path)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        if kind == "link":
            os.symlink(what, dest)
        else:
            shutil.copy2(os.path.join(objdir if kind == "file" else tree, what), dest)
        files.append("/" + path)
    docdir = os.path.join(root, "usr", "share", "doc", name)
    linked = src.get("doc_links", {}).get(name)
    if linked:
        # As debhelper does for a package that ships the documentation of another.
        os.makedirs(os.path.dirname(docdir), exist_ok=True)
        os.symlink(linked, docdir)
        files.append("/usr/share/doc/%s" % name)
    else:
        os.makedirs(docdir, exist_ok=True)
        shutil.copy2(os.path.join(tree, "debian", "copyright"), os.path.join(docdir, "copyright"))
        files.append("/usr/share/doc/%s/copyright" % name)
        files += _installChangelogs(tree, docdir, src, binversion, pkgarch)

    source = src["name"]
    if binversion != src["version"]:
        source = "%s (%s)" % (source, src["version"])
    depends = stanza.get("Depends", "").replace("${binary:Version}", binversion)
    relations = {field: stanza.get(field, "").replace("${binary:Version}", binversion)
                 for field in ("Provides", "Replaces", "Breaks")}
    fields = {
        "Package": name,
        "Source": source if source != name else "",
        "Version": binversion,
        "Architecture": pkgarch,
        "Maintainer": srcstanza["Maintainer"],
        "Installed-Size": _installedSizeKib(root),
        "Depends": depends,
        "Provides": relations["Provides"],
        "Replaces": relations["Replaces"],
        "Breaks": relations["Breaks"],
        "Section": stanza.get("Section", srcstanza.get("Section", "")),
        "Priority": srcstanza.get("Priority", "optional"),
        "Multi-Arch": stanza.get("Multi-Arch", ""),
        "Homepage": srcstanza.get("Homepage", ""),
        "Description": stanza["Description"],
    }
    with open(os.path.join(root, "DEBIAN", "control"), "w") as f:
        f.write(_controlText(fields))
    debname = "%s_%s_%s.deb" % (name, _stripEpoch(binversion), pkgarch)
    _run(["dpkg-deb", "--root-owner-group", "-Zgzip", "-z1", "--build", root,
          os.path.join(pooldir, debname)])
    return {
        "version": binversion,
        "source": src["name"],
        "source_version": src["version"],
        "architecture": pkgarch,
        "depends": depends,
        "pool_file": "pool/%s/%s/%s" % (COMPONENT, src["name"], debname),
        "download_name": "%s_%s_%s.deb" % (name, binversion.replace(":", "%3a"), pkgarch),
        "files": sorted(files),
        "headers": sorted(p for p in files if p.endswith(".h")),
        "shared_objects": sorted(p for p in files if ".so" in os.path.basename(p)),
    }


def _startDebhelperBuild(src, staging):
    """Starts dpkg-buildpackage -b on a copy of the source's tree; returns the
    running process and the directory that will hold the .deb files."""
    name, version = src["name"], src["version"]
    workdir = os.path.join(staging, "dh", "%s_%s" % (name, _stripEpoch(version)))
    tree = os.path.join(workdir, "%s-%s" % (name, _upstream(version)))
    shutil.copytree(os.path.join(PACKAGES, src["dir"]), tree, symlinks=True)
    log = open(os.path.join(workdir, "build.log"), "w")
    proc = subprocess.Popen(["dpkg-buildpackage", "-b", "-us", "-uc", "-d"], cwd=tree,
                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    return proc, workdir


def _harvestDebhelperBuild(src, started, pooldir):
    """Waits for a debhelper build and moves its packages into the pool;
    returns {package: world.json entry}."""
    proc, workdir = started
    if proc.wait() != 0:
        with open(os.path.join(workdir, "build.log")) as f:
            raise RuntimeError("dpkg-buildpackage of %s %s failed:\n%s" % (
                src["name"], src["version"], f.read()))
    binaries = {}
    for debname in sorted(f for f in os.listdir(workdir) if f.endswith(".deb")):
        deb = os.path.join(workdir, debname)
        shutil.copy2(deb, os.path.join(pooldir, debname))
        fields = dict(line.split(": ", 1) for line in _output(
            ["dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"]).splitlines())
        files = sorted(line.split(None, 5)[5].split(" -> ")[0][1:]
                       for line in _output(["dpkg-deb", "-c", deb]).splitlines()
                       if not line.startswith("d"))
        binaries[fields["Package"]] = {
            "version": fields["Version"],
            "source": src["name"],
            "source_version": src["version"],
            "architecture": fields["Architecture"],
            "depends": fields.get("Depends", ""),
            "pool_file": "pool/%s/%s/%s" % (COMPONENT, src["name"], debname),
            "download_name": debname,
            "files": files,
            "headers": [p for p in files if p.endswith(".h")],
            "shared_objects": [p for p in files if ".so" in os.path.basename(p)],
        }
    return binaries


def _release(dist, suite, arch):
    release = _run(["apt-ftparchive",
                    "-o", "APT::FTPArchive::Release::Origin=release-kit-tests",
                    "-o", "APT::FTPArchive::Release::Suite=" + suite,
                    "-o", "APT::FTPArchive::Release::Codename=" + suite,
                    "-o", "APT::FTPArchive::Release::Components=" + COMPONENT,
                    "-o", "APT::FTPArchive::Release::Architectures=" + arch,
                    "release", "."], cwd=dist)
    with open(os.path.join(dist, "Release"), "w") as f:
        f.write(release)


# Two releases over the same pool, each holding one version of some sources
# (with their binNMUs): "old" and "new" suites, for the change list between
# two apt configurations. quux's runtime library is renamed from old to new,
# hostile is only in old; baz is the same in both.
RELEASES = {
    "old": {"libfoo": "1.0-1", "bar": "1:2.0", "baz": "3.2", "quux": "1.0", "hostile": "1.0"},
    "new": {"libfoo": "1.1-1", "bar": "1:2.1", "baz": "3.2", "quux": "2.0"},
}


def _releaseSuites(repo, arch, binaries):
    """Writes dists/<release>/main/binary-<arch>/Packages for each of RELEASES,
    the stanzas of the full index whose source version the release holds."""
    packages = _run(["apt-ftparchive", "packages", "pool/" + COMPONENT], cwd=repo)
    for suite, sources in RELEASES.items():
        dist = os.path.join(repo, "dists", suite)
        bindir = os.path.join(dist, COMPONENT, "binary-" + arch)
        os.makedirs(bindir)
        kept = []
        for stanza in packages.strip("\n").split("\n\n"):
            fields = dict(line.split(": ", 1) for line in stanza.splitlines() if not line[0].isspace())
            info = binaries[fields["Package"]][fields["Version"]]
            if sources.get(info["source"]) == info["source_version"]:
                kept.append(stanza + "\n")
        with open(os.path.join(bindir, "Packages"), "w") as f:
            f.write("\n".join(kept))
        _release(dist, suite, arch)


def _index(repo, arch):
    dist = os.path.join(repo, "dists", SUITE)
    bindir = os.path.join(dist, COMPONENT, "binary-" + arch)
    srcdir = os.path.join(dist, COMPONENT, "source")
    os.makedirs(bindir)
    os.makedirs(srcdir)
    pool = "pool/" + COMPONENT
    for text, path in ((_run(["apt-ftparchive", "packages", pool], cwd=repo),
                        os.path.join(bindir, "Packages")),
                       (_run(["apt-ftparchive", "sources", pool], cwd=repo),
                        os.path.join(srcdir, "Sources"))):
        with open(path, "w") as f:
            f.write(text)
    _release(dist, SUITE, arch)


def build(outdir):
    """Builds the repository into outdir/repo and its description into
    outdir/world.json, replacing any earlier build; returns the description."""
    outdir = os.path.abspath(outdir)
    os.makedirs(outdir, exist_ok=True)
    repo = os.path.join(outdir, "repo")
    shutil.rmtree(repo, ignore_errors=True)
    for leftover in os.listdir(outdir):  # from an interrupted build
        if leftover.startswith(".staging-"):
            shutil.rmtree(os.path.join(outdir, leftover), ignore_errors=True)
    arch = _output(["dpkg", "--print-architecture"])
    ma = _output(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"])
    world = {"repo": repo, "suite": SUITE, "component": COMPONENT,
             "architecture": arch, "multiarch": ma, "sources": {}, "binaries": {}}
    staging = tempfile.mkdtemp(prefix=".staging-", dir=outdir)
    try:
        # debhelper builds take longest: they run beside everything else.
        debhelper = {id(src): _startDebhelperBuild(src, staging) for src in SOURCES if src.get("debhelper")}
        for src in SOURCES:
            name, version = src["name"], src["version"]
            upstream = _upstream(version)
            pooldir = os.path.join(repo, "pool", COMPONENT, name)
            os.makedirs(pooldir, exist_ok=True)
            tree, made = _buildSource(src, staging, pooldir, outdir)
            stanzas = _parseControl(os.path.join(tree, "debian", "control"))
            srcstanza, binstanzas = stanzas[0], stanzas[1:]
            objdir = os.path.join(staging, "obj", "%s_%s" % (name, _stripEpoch(version)))
            os.makedirs(objdir)
            src["build"](tree, objdir, ma, upstream)
            layout = src["layout"](ma, upstream)
            # Udebs and other architectures' binaries are in the Package-List
            # that dpkg-source writes, but in no index apt reads here.
            built = [s for s in binstanzas if s.get("Package-Type", "deb") == "deb"
                     and s["Architecture"] in ("any", "all")]
            builds = [(s, src.get("rebuilt", {}).get(s["Package"], version)) for s in built]
            builds += [(s, src["binnmus"][s["Package"]]) for s in built
                       if s["Package"] in src.get("binnmus", {})]
            if src.get("debhelper"):
                builds = []
                for package, info in _harvestDebhelperBuild(src, debhelper[id(src)], pooldir).items():
                    world["binaries"].setdefault(package, {})[info["version"]] = info
            for stanza, binversion in builds:
                info = _buildBinary(stanza, srcstanza, src, binversion, tree, objdir, layout,
                                    staging, pooldir, arch)
                world["binaries"].setdefault(stanza["Package"], {})[binversion] = info
            entry = world["sources"].setdefault(name, {
                "format": src["format"],
                "maintainer": srcstanza["Maintainer"],
                "homepage": srcstanza["Homepage"],
                "binaries": [s["Package"] for s in binstanzas],
                "versions": {}})
            entry["versions"][version] = {
                "dsc": "%s_%s.dsc" % (name, _stripEpoch(version)),
                "tree": "%s-%s" % (name, upstream),
                "files": made,
                "licenses": src["licenses"],
            }
        _index(repo, arch)
        _releaseSuites(repo, arch, world["binaries"])
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    tmp = os.path.join(outdir, "world.json.tmp")
    with open(tmp, "w") as f:
        json.dump(world, f, indent=2, sort_keys=True)
        f.write("\n")
    os.replace(tmp, os.path.join(outdir, "world.json"))
    return world
