"""imgdelta on the console: help, dispatch, list and diff modes, on images
built by the test world and read with the real isoinfo."""

import json
import os
import re
import unittest

from imgdelta_support import ImgdeltaTestCase, RENAME_NEW, RENAME_OLD, SHOW_TOOL
from world.images import build as images

HELP = (
    "预装列表检查工具:\n"
    "    [ENV] imgdelta <ISO_FILE> ... [xlsx]\n"
    "\n环境变量:\n"
    "    IMGDELTA_XLSX_NAME=[xlsx_name]               \t xlsx报告名称                                               \t default=镜像预装包报告\n"
    "    IMGDELTA_APT_TOOL=[NULL|apt|apt-cache|other] \t 指定apt工具,用于获取源码包和被依赖关系($IMGDELTA_APT_TOOL show) \t default=NULL\n"
    "    IMGDELTA_AS_ROOT=[true|false]                \t 通过/var/lib/dpkg/status解析预装列表,需要sudo权限             \t default=false\n"
    "    IMGDELTA_PASSWORD=[NULL|sudo_password]       \t sudo密码                                                   \t default=NULL\n"
    "    IMGDELTA_SHOW_RENAME=[true|false]            \t 两个镜像对比时追加输出重命名软件包(Rename行)               \t default=false\n"
    "    IMGDELTA_CHANGELOG=[true|false]              \t 两个镜像对比时读取升级软件包的变更日志(Changelog行,变更日志表)   \t default=false\n"
    "\n参数:\n"
    "    imgdelta                            \t\t# 打印帮助文档\n"
    "    imgdelta ISOA.iso                   \t\t# 输出镜像中预装列表列表\n"
    "    imgdelta ISOA.iso ISOB.iso          \t\t# 输出同架构两个镜像预装列表变更情况\n"
    "    imgdelta ISOA.iso ISOB.iso xlsx     \t\t# 输出同架构两个镜像预装列表变更情况到xlsx列表\n"
    "    imgdelta xlsx                       \t\t# 读取xlsx列表中预装列表变更情况, 汇总输出 新增/删除预装变动原因备注表 到xlsx列表\n"
    "    imgdelta ISOA.iso ISOB.iso ... xlsx \t\t# 输出不同架构的多个镜像预装列表、同源异构结果到xlsx列表\n"
    "\n")


class HelpAndDispatch(ImgdeltaTestCase):

    def test_help_is_exact_and_only_on_stdout(self):
        for args in ([], ["a.iso", "b.iso", "c.iso"]):
            proc = self.runBytes([self.binary] + args, env=self.env())
            self.assertEqual(proc.stdout.decode("utf-8"), HELP)
            self.assertEqual(proc.stderr, b"")
            self.assertEqual(proc.returncode, 0)
        self.assertEqual(HELP.count("\n"), 19)

    def test_xlsx_word_is_case_sensitive(self):
        proc = self.imgdelta("XLSX")
        self.assertEqual((proc.stdout, proc.returncode), ("XLSX not exists.\n", 1))


class ListAndDiff(ImgdeltaTestCase):

    def test_list_reads_packages_and_applications(self):
        self.image("a.iso", manifest_text="libc6:amd64 2.31-13\nbash\t5.1-2\n",
                   app_text="appId name version\nX Y 1.0\nX2 2.0 Y\nX3 Y Z\n")
        proc = self.imgdelta("a.iso")
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.assertEqual(self.lines(proc), ["X2:QZPkg\t2.0\t\t", "X:QZPkg\t1.0\t\t",
                                            "bash\t5.1-2\t\t", "libc6\t2.31-13\t\t"])

    def test_package_and_application_lists_fall_back_to_their_second_name(self):
        cases = [
            ({"live/filesystem.packages": "p 2\n"}, ["p\t2\t\t"]),
            ({"live/filesystem.manifest": "", "live/filesystem.packages": "p 2\n"}, ["p\t2\t\t"]),
            ({"live/filesystem.manifest": "m 1\n", "live/filesystem.packages": "p 2\n"}, ["m\t1\t\t"]),
            ({"live/filesystem.qzpackages": "appId a b\nQ x 3\n"}, ["Q:QZPkg\t3\t\t"]),
        ]
        for index, (files, expected) in enumerate(cases):
            name = "img%d.iso" % index
            self.image(name, files=files)
            self.assertEqual(self.lines(self.imgdelta(name)), expected, files)

    def test_diff_classifies_changes(self):
        self.image("old.iso", packages=[("up", "1.0"), ("down", "2.0"), ("gone", "3"), ("same", "1.0"),
                                        ("spelled", "1.0"), ("epoch", "1:0.9")],
                   apps=[("App", "n", "1.0")])
        self.image("new.iso", packages=[("up", "1.1"), ("down", "1.9"), ("added", "4"), ("same", "1.0"),
                                        ("spelled", "1.00"), ("epoch", "2.0")],
                   apps=[("App", "n", "1.0~rc1")])
        proc = self.imgdelta("old.iso", "new.iso")
        self.assertEqual(proc.returncode, 0)
        self.assertEqual(self.lines(proc), [
            "Add added 4  ",
            "Delete gone 3  -",
            "Downgrade App:QZPkg 1.0 -> 1.0~rc1   - ",
            "Downgrade down 2.0 -> 1.9   - ",
            "Downgrade epoch 1:0.9 -> 2.0   - ",
            "Upgrade up 1.0 -> 1.1   - ",
        ])
        self.assertEqual(self.imgdelta("old.iso", "old.iso").stdout, "")

    def test_missing_and_unreadable_images(self):
        self.image("a.iso", packages=[("p", "1")])
        missing_old = self.imgdelta("nope.iso", "also-missing.iso")
        self.assertEqual((missing_old.stdout, missing_old.returncode), ("nope.iso not exists.\n", 1))
        missing_new = self.imgdelta("a.iso", "nope.iso")
        self.assertEqual((missing_new.stdout, missing_new.returncode), ("nope.iso not exists.\n", 1))

        # What isoinfo cannot read: too short, another format, an image cut short
        # inside its package list (a FIFO would stop isoinfo for ever).
        with open(os.path.join(self.scratch, "junk.iso"), "w") as f:
            f.write("not an image\n")
        with open(os.path.join(self.scratch, "zeros.iso"), "wb") as f:
            f.write(bytes(64 * 1024))
        self.image("cut.iso", packages=[("package%d" % i, "1.0-%d" % i) for i in range(20000)])
        with open(os.path.join(self.scratch, "cut.iso"), "r+b") as f:
            f.truncate(f.read().index(b"package1000\t"))
        os.mkfifo(os.path.join(self.scratch, "fifo.iso"))
        os.mkdir(os.path.join(self.scratch, "dir.iso"))
        for name in ("junk.iso", "zeros.iso", "cut.iso", "fifo.iso", "dir.iso"):
            for args in ([name], ["a.iso", name], [name, "a.iso"]):
                proc = self.imgdelta(*args)
                self.assertEqual(proc.returncode, 1, args)
                self.assertRegex(proc.stdout, r"\Aread iso failed, err: %s: [^\n]+\n\Z" % re.escape(name))
        self.assertIn("(isoinfo: exit status", self.imgdelta("zeros.iso").stdout)
        self.assertIn("not a regular file or block device", self.imgdelta("fifo.iso").stdout)


class PackageTool(ImgdeltaTestCase):

    def test_apt_cache_of_the_local_repository(self):
        apt = self.apt_env()
        arch = images.subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                     text=True).stdout.strip()
        self.image("a.iso", arch=arch, packages=[("libfoo1", "1.0-1"), ("libbar2:" + arch, "1:2.0"),
                                                 ("libc6", "2.36-9")])
        env = dict(apt.env)
        env["IMGDELTA_APT_TOOL"] = "apt-cache"
        rows = {line.split("\t")[0]: line.split("\t") for line in self.imgdelta("a.iso", env=env).stdout.splitlines()}
        self.assertEqual(rows["libfoo1"][1:3], ["1.0-1", "libfoo"])
        self.assertEqual(rows["libbar2"][1:3], ["1:2.0", "bar"])
        self.assertEqual(rows["libc6"][1:], ["2.36-9", "libc6", ""])
        shown = self.run(["apt-cache", "show", "libfoo1:" + arch, "libfoo1"], env=apt.env).stdout
        size = [l.split(" ")[1] for l in shown.split("\n\n")[0].splitlines() if l.startswith("Installed-Size: ")]
        self.assertEqual(rows["libfoo1"][3], size[0])

    def test_tool_runs_once_per_vector_and_never_sees_bad_names(self):
        self.image("old.iso", arch="arm64", manifest_text="shared 1\n--help 1\nmine 1\nBad;Name 2\n")
        self.image("new.iso", arch="arm64", manifest_text="shared 2\nnew 1\nunknown 1\n")
        log = os.path.join(self.scratch, "tool.log")
        # The tool answers nothing when the password reaches its environment.
        proc = self.imgdelta("old.iso", "new.iso", IMGDELTA_APT_TOOL=SHOW_TOOL, SHOW_TOOL_LOG=log,
                             SHOW_TOOL_UNKNOWN="unknown", IMGDELTA_PASSWORD="secret")
        self.assertEqual(self.lines(proc), [
            "Add new 1 new-src 30", "Add unknown 1 unknown ",
            "Delete --help 1 --help -", "Delete Bad;Name 2 Bad;Name -", "Delete mine 1 mine-src -40",
            "Upgrade shared 1 -> 2 shared-src 0"])
        with open(log) as f:
            calls = [line.rstrip("\n").split("\t") for line in f]
        # One run per image for the names not yet known; a name without a
        # record is asked alone, which tells an unknown one from a skipped one.
        self.assertEqual(calls, [["show", "shared:arm64", "shared", "mine:arm64", "mine"],
                                 ["show", "new:arm64", "new", "unknown:arm64", "unknown"],
                                 ["show", "unknown:arm64", "unknown"]])

    def test_a_tool_that_takes_one_name_gets_one_run_per_package(self):
        self.image("a.iso", arch="arm64", manifest_text="one 1\ntwo 2\nthree 3\n")
        log = os.path.join(self.scratch, "tool.log")
        batched = self.imgdelta("a.iso", IMGDELTA_APT_TOOL=SHOW_TOOL)
        proc = self.imgdelta("a.iso", IMGDELTA_APT_TOOL=SHOW_TOOL, SHOW_TOOL_LOG=log, SHOW_TOOL_ONE_NAME="1")
        self.assertEqual(proc.stdout, batched.stdout)
        self.assertEqual(self.lines(proc), ["one\t1\tone-src\t30", "three\t3\tthree-src\t50",
                                            "two\t2\ttwo-src\t30"])
        with open(log) as f:
            calls = [line.rstrip("\n").split("\t") for line in f]
        self.assertEqual(calls, [["show", "one:arm64", "one", "two:arm64", "two", "three:arm64", "three"]] +
                         [["show", n + ":arm64", n] for n in ("one", "two", "three")])

    def test_unknown_names_are_asked_together_in_one_more_run(self):
        names = ["pkg%03d" % i for i in range(300)]
        unknown = names[::7]
        self.image("a.iso", arch="arm64", packages=[(n, "1") for n in names])
        log = os.path.join(self.scratch, "tool.log")
        proc = self.imgdelta("a.iso", IMGDELTA_APT_TOOL=SHOW_TOOL, SHOW_TOOL_LOG=log,
                             SHOW_TOOL_UNKNOWN=" ".join(unknown))
        with open(log) as f:
            calls = [line.rstrip("\n").split("\t") for line in f]
        # All names, then the unknown ones together (a run that finds none of them fails without output).
        self.assertEqual([len(call) for call in calls], [1 + 2 * len(names), 1 + 2 * len(unknown)])
        self.assertEqual(calls[1][2::2], unknown)
        one = self.imgdelta("a.iso", IMGDELTA_APT_TOOL=SHOW_TOOL, SHOW_TOOL_ONE_NAME="1",
                            SHOW_TOOL_UNKNOWN=" ".join(unknown))
        self.assertEqual(one.stdout, proc.stdout)
        self.assertIn("pkg007\t1\tpkg007\t\n", proc.stdout)

    def test_batched_show_answers_as_one_run_per_package(self):
        # The real apt and apt-cache on the local repository: several versions
        # of a package, a qualified name in the list, an unknown name, and a
        # foreign architecture, where "name:arch" finds nothing and "name"
        # answers. "libfo.1" names no package, so apt-cache reads it as a
        # pattern and answers with libfoo1's records, listed before libfoo1's own.
        apt = self.apt_env()
        native = images.subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                       text=True).stdout.strip()
        plain = ["libfoo1", "libbar2", "libfoo-dev", "nosuch", "baz", "bar-utils"]
        log = os.path.join(self.scratch, "tool.log")
        counting = os.path.join(self.scratch, "counting-tool")
        with open(counting, "w") as f:
            f.write('#!/bin/sh\necho "$#" >> "%s"\nexec "$REAL_TOOL" "$@"\n' % log)
        os.chmod(counting, 0o755)
        for arch in (native, "arm64" if native != "arm64" else "amd64"):
            for names in (plain, ["libfo.1"] + plain):
                packages = [(n + (":" + arch if n == "libbar2" else ""), "1.0") for n in names]
                self.image("a.iso", arch=arch, packages=packages)
                for tool in ("apt-cache", "apt"):
                    with self.subTest(arch=arch, tool=tool, names=names):
                        open(log, "w").close()
                        env = dict(apt.env, IMGDELTA_APT_TOOL=counting, REAL_TOOL=tool)
                        rows = self.imgdelta("a.iso", env=env).stdout.splitlines()
                        expected = []
                        for name in sorted(names):
                            shown = self.run([tool, "show", name + ":" + arch, name], env=apt.env).stdout
                            source, size = name, ""
                            for line in shown.split("\n\n")[0].splitlines():
                                if line.startswith("Source: "):
                                    source = line.split(" ")[1]
                                elif line.startswith("Installed-Size: "):
                                    size = line.split(" ")[1]
                            expected.append("\t".join([name, "1.0", source, size]))
                        self.assertEqual(rows, expected)
                        self.assertIn("libfoo1\t1.0\tlibfoo\t", "\n".join(rows))
                        with open(log) as f:
                            counts = [int(line) for line in f]
                        # Arguments after the tool's name: "show" and two per name.
                        self.assertEqual(counts[0], 1 + 2 * len(names))
                        if names == plain:
                            # One run for all, then one for the unknown name.
                            self.assertEqual(counts, [1 + 2 * len(names), 3])

    def test_progress_lines_only_when_asked_and_only_on_stderr(self):
        self.image("a.iso", arch="arm64", manifest_text="one 1\ntwo 2\n")
        quiet = self.imgdelta("a.iso", IMGDELTA_APT_TOOL=SHOW_TOOL)
        self.assertEqual(quiet.stderr, "")
        for setting, stderr in (("1", "[2/2] show 2 packages with %s for arm64\n" % SHOW_TOOL), ("0", "")):
            proc = self.imgdelta("a.iso", IMGDELTA_APT_TOOL=SHOW_TOOL, KIT_PROGRESS=setting)
            self.assertEqual(proc.stdout, quiet.stdout)
            self.assertEqual(proc.stderr, stderr)


class AsRoot(ImgdeltaTestCase):

    STATUS = "\n".join([
        images.status_record("libc6", "2.36-9", source="glibc (2.36-9)", size="12997"),
        images.status_record("plain", "1.0", size="100"),
        images.status_record("held", "3", status="hold ok installed"),
        images.status_record("cfg", "0.9", status="deinstall ok config-files"),
        images.status_record("half", "0.8", status="install ok half-installed"),
    ])

    def sudo_calls(self):
        with open(os.path.join(self.scratch, "sudo.log")) as f:
            return [json.loads(line) for line in f]

    def test_reads_the_dpkg_database_and_cleans_up(self):
        self.image("a.iso", status=self.STATUS, apps=[("App", "n", "2.0")], packages=[("ignored", "1")])
        before = self.scratch_entries()
        proc = self.imgdelta("a.iso", env=self.root_env())
        self.assertEqual(proc.returncode, 0)
        self.assertEqual(self.lines(proc), ["App:QZPkg\t2.0\t\t", "held\t3\theld\t",
                                            "libc6\t2.36-9\tglibc\t12997", "plain\t1.0\tplain\t100"])
        self.assertEqual(self.scratch_entries(), sorted(before + ["sudo.log"]))
        calls = self.sudo_calls()
        self.assertTrue(all(call[0] == "-S" for call in calls))
        self.assertEqual([call[1] for call in calls], ["mount", "mount", "umount"])
        self.assertEqual(len(calls[2]), 4)  # one umount for both, inner first
        self.assertEqual(calls[2][2], calls[1][3])
        self.assertNotIn("s3cret", json.dumps(calls) + proc.stdout + proc.stderr)

    def test_diff_reports_size_changes(self):
        self.image("old.iso", status="\n".join([
            images.status_record("grow", "1.0", size="100"), images.status_record("odd", "1", size="1000"),
            images.status_record("nosize", "1"), images.status_record("gone", "5")]))
        self.image("new.iso", status="\n".join([
            images.status_record("grow", "1.1", size="150"), images.status_record("odd", "2", size="1,234"),
            images.status_record("nosize", "0.9")]))
        proc = self.imgdelta("old.iso", "new.iso", env=self.root_env())
        self.assertEqual(self.lines(proc), ["Delete gone 5 gone -", "Downgrade nosize 1 -> 0.9 nosize  - ",
                                            "Upgrade grow 1.0 -> 1.1 grow 50",
                                            "Upgrade odd 1 -> 2 odd 1,234 - 1000"])

    def test_failures_keep_applications_and_leave_no_directory(self):
        self.image("nosquash.iso", apps=[("App", "n", "2.0")])
        with open(os.path.join(self.scratch, "junk.iso"), "wb") as f:
            f.write(bytes(64 * 1024))
        self.image("good.iso", status=self.STATUS)
        open(os.path.join(self.scratch, "sudo.log"), "w").close()
        before = self.scratch_entries()
        cases = [
            ("junk.iso", self.root_env(), ["read iso failed, err: junk.iso: not readable as an ISO 9660 image "
                                           "(isoinfo: exit status 1)"], 1),
            ("nosquash.iso", self.root_env(), ["App:QZPkg\t2.0\t\t", "mount fs failed, err: "
                                               "live/filesystem.squashfs: No such file or directory inside "], 0),
            ("good.iso", self.root_env(password="wrong"), ["mount iso failed, err: exit status 1"], 0),
        ]
        for image, env, expected, status in cases:
            proc = self.imgdelta(image, env=env)
            lines = self.lines(proc)
            self.assertEqual((len(lines), proc.returncode), (len(expected), status), proc.stdout)
            for line, start in zip(lines, expected):
                self.assertTrue(line.startswith(start), (image, line))
            self.assertEqual(self.scratch_entries(), sorted(before), image)

    def test_status_file_is_read_as_a_bounded_regular_file_of_the_image(self):
        host_status = os.path.join(self.scratch, "host-status")
        with open(host_status, "w") as f:
            f.write(images.status_record("host-only", "1"))
        failures = {
            "zero.iso": images.Symlink("/dev/zero"),
            "fifo.iso": images.Fifo(),
            "host.iso": images.Symlink(host_status),  # resolved inside the image, where it is absent
            "up.iso": images.Symlink("../" * 12 + host_status.lstrip("/")),
        }
        for name, status in failures.items():
            self.image(name, status=status, apps=[("App", "n", "2.0")])
        self.image("inside.iso", status=images.Symlink("/opt/status"), root_files={"opt/status": self.STATUS})
        before = self.scratch_entries() + ["sudo.log"]
        for name in failures:
            proc = self.imgdelta(name, env=self.root_env())
            lines = self.lines(proc)
            self.assertEqual((proc.returncode, lines[0], len(lines)), (0, "App:QZPkg\t2.0\t\t", 2), proc.stdout)
            self.assertRegex(lines[1], r"\Aread status file failed, err: [^ ]*var/lib/dpkg/status: ")
            self.assertEqual(self.scratch_entries(), sorted(before), name)
        proc = self.imgdelta("inside.iso", env=self.root_env())
        self.assertEqual(self.lines(proc), ["held\t3\theld\t", "libc6\t2.36-9\tglibc\t12997",
                                            "plain\t1.0\tplain\t100"])

    def test_root_filesystem_is_the_images_own_file(self):
        host = images.build_squashfs(os.path.join(self.scratch, "host.squashfs"),
                                     images.status_record("host-only", "1"))
        self.image("link.iso", files={"live/filesystem.squashfs": images.Symlink(host)})
        proc = self.imgdelta("link.iso", env=self.root_env())
        self.assertEqual(len(self.lines(proc)), 1, proc.stdout)
        self.assertTrue(proc.stdout.startswith("mount fs failed, err: live/filesystem.squashfs: "), proc.stdout)
        self.assertEqual([call[1] for call in self.sudo_calls()], ["mount", "umount"])  # the image's own

    def test_mount_reads_every_image_path_as_a_file(self):
        self.image("base.iso", status=self.STATUS)
        absolute = os.path.join(self.scratch, "base.iso")
        for name in ("LABEL=base", "UUID=1234-ABCD", "-o.iso"):
            images.copy_image(absolute, os.path.join(self.scratch, name))
        cases = [("LABEL=base", "./LABEL=base"), ("UUID=1234-ABCD", "./UUID=1234-ABCD"), ("-o.iso", "./-o.iso"),
                 (absolute, absolute)]
        for path, operand in cases:
            open(os.path.join(self.scratch, "sudo.log"), "w").close()
            proc = self.imgdelta(path, env=self.root_env())
            self.assertEqual(len(self.lines(proc)), 3, proc.stdout)
            self.assertEqual(self.sudo_calls()[0], ["-S", "mount", operand, self.sudo_calls()[0][3]])


if __name__ == "__main__":
    unittest.main()


class Renames(ImgdeltaTestCase):

    DIFF = [
        "Add libbar2t64 1.5 bar ", "Add libfoo2 2.0 foo ", "Add libfoo3 3.0 foo ", "Add libicu76 76.1-4 icu 37000",
        "Add libssl3t64 3.3.1-1 openssl 8000", "Add openssl-provider-legacy 3.3.1-1 openssl ",
        "Delete libbar2 2.0 bar -", "Delete libfoo1 1.0 foo -", "Delete libicu72 72.1-3 icu -36000",
        "Delete libssl3 3.0.11-1 openssl -6000"]
    RENAMES = [
        "Rename libbar2 libbar2t64 2.0 -> 1.5 Downgrade Provides/Replaces",
        "Rename libicu72 libicu76 72.1-3 -> 76.1-4 Upgrade 同源+soname变更",
        "Rename libssl3 libssl3t64 3.0.11-1 -> 3.3.1-1 Upgrade Provides/Replaces/Breaks"]

    def test_rename_lines_only_on_request(self):
        self.image("old.iso", status=RENAME_OLD)
        self.image("new.iso", status=RENAME_NEW)
        default = self.imgdelta("old.iso", "new.iso", env=self.root_env())
        self.assertEqual((self.lines(default), default.returncode), (self.DIFF, 0))
        for value in ("false", "TRUE", "1", ""):
            proc = self.imgdelta("old.iso", "new.iso", env=self.root_env(IMGDELTA_SHOW_RENAME=value))
            self.assertEqual(proc.stdout, default.stdout, value)
        proc = self.imgdelta("old.iso", "new.iso", env=self.root_env(IMGDELTA_SHOW_RENAME="true"))
        lines = proc.stdout.splitlines()
        self.assertEqual(sorted(lines[:-3]), self.DIFF)
        self.assertEqual(lines[-3:], self.RENAMES)
