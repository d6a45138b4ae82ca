"""surfscan in API mode: single-package checks and change lists against the
test world's apt repository, with the real apt, dpkg, ctags-universal and find."""

import os
import shutil
import unittest

from support import ScratchTestCase


USAGE = (
    "Usage : \n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan [--mode api/abi] --pkgname pkgname --oldversion oldversion"
    " --newversion newversion [--xlsx url]\n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan [--mode api/abi] --filename filename [--xlsx url]\n"
    "\t[SURFSCAN_APT_TOOL=apt] surfscan --xlsx url\n"
    "\n"
    "ENV:\n"
    "\tSURFSCAN_APT_TOOL   指定下载工具，执行 $SURFSCAN_APT_TOOL download xxx, $SURFSCAN_APT_TOOL source xxx"
    " 拉取源码包和二进制包。默认值: apt\n"
    "\n"
    "Options:\n"
    "  -changelist-from file\n"
    "    \twrite the change list between the releases that the apt configuration\n"
    "    \tfile (old) and -changelist-to (new) see, then exit\n"
    "  -changelist-to file\n"
    "    \tthe apt configuration file of the new release (see -changelist-from)\n"
    "  -fail-on-incompatible\n"
    "    \tabi mode: exit with status 1 when a library's ABI became incompatible\n"
    "    \t(public symbols removed without a SONAME change, or abidiff with debug information says so)\n"
    "  -filename string\n"
    "    \tpackage or source list\n"
    "    \teg: Upgrade pkgname oldversion -> newversion\n"
    "  -h\tthis help\n"
    "  -jobs N\n"
    "    \tcheck up to N packages of a change list at once (1 to 64);\n"
    "    \treports and output as with 1 (default 1)\n"
    "  -merge dest\n"
    "    \tmerge the report trees of the shard directories that follow\n"
    "    \t(in order, after --) into dest/report\n"
    "  -mode string\n"
    "    \tchoice api/abi. (default \"api\")\n"
    "  -newversion string\n"
    "    \tpackage/source different version\n"
    "  -oldversion string\n"
    "    \tpackage/source standard version\n"
    "  -pkgname string\n"
    "    \tpackage or source name\n"
    "  -select libs\n"
    "    \twith -changelist-from: keep only libs (Section libs or libdevel)\n"
    "  -xlsx string\n"
    "    \turl for online report dir\n"
)

# Every change between the sample library's two versions, per header file.
LIBFOO_CHANGES = {
    "include/foo/cxx.h": [
        "[Add_fun] : int checksum(const char * data,int length)",
        "[Add_fun] : bool foo::Engine::running() const",
        "[Add_fun] : int foo::detail::checksum(const char * data,int length)",
        "[Add_fun] : bool running() const",
        "[Chg_struct] : <namespace> below\n\t\tadd [detail]\n\t\tadd [foo::detail]",
    ],
    "include/foo/foo.h": [
        "[Del_export_fun] : int foo_legacy_call(int flags)",
        "[Add_export_fun] : int foo_configure(const struct foo_config * config)",
        "[Add_export_fun] : void foo_reset(void)",
        "[Add_export_fun] : int foo_stats_get(struct foo_stats * stats)",
        "[Chg_export_fun] : < foo_count > return type change : [long] -> [size_t]",
        "[Chg_export_fun] : < foo_scale > args change : (double) -> (double,double)",
    ],
    "include/foo/legacy.h": [
        "[Del_fun] : int foo_old_api(const char * text)",
        "[Del_struct] : macro [[FOO_LEGACY_H]]",
        "[Del_struct] : struct:foo_old_state [[int foo_old_state::refs]]",
    ],
    "include/foo/types.h": [
        '[Del_export_struct] : struct:foo_legacy_opts [["int foo_legacy_opts::flags"]]',
        '[Add_export_struct] : struct:foo_stats [["size_t foo_stats::calls" "int foo_stats::level"]]',
        "[Chg_export_struct] : <macro> below\n\t\tdel [FOO_LEGACY_FLAGS]\n\t\tadd [FOO_ABI_REVISION]",
        "[Chg_export_struct] : <enum:foo_mode> below\n\t\tadd [FOO_MODE_PARANOID]",
        "[Chg_export_struct] : <struct:foo_point> below\n\t\tadd [int foo_point::z]",
    ],
    "src/internal.h": [
        "[Add_fun] : int foo_internal_hash(const char * text)",
        "[Chg_fun] : < foo_internal_clamp > return type change : [int] -> [long]",
        "[Chg_fun] : < foo_internal_clamp > args change : (int,int,int) -> (long,long,long)",
        "[Chg_struct] : <struct:foo_internal_cache> below"
        "\n\t\tdel [int foo_internal_cache::misses]\n\t\tadd [int foo_internal_cache::evictions]",
    ],
}

BAR_CHANGES = {
    "bar.h": [
        "[Add_export_fun] : long bar_status(int handle)",
        "[Chg_export_fun] : < bar_open > args change : (const char*) -> (const char*,int)",
        "[Chg_export_struct] : <macro> below\n\t\tadd [BAR_MODE_WRITE]",
        "[Chg_export_struct] : <struct:bar_info> below\n\t\tadd [int bar_info::mode]",
    ],
}

# Only what users of the installed headers see changes: parameter names,
# an attribute macro on the next line, a move to another header and a
# Windows-only declaration make no entry.
GRAULT_CHANGES = {
    # Generated: only the -dev package holds it; 1.1 turns ICU off.
    "debian/installed-headers/usr/include/grault/graultconfig.h": [
        "[Add_export_fun] : int grault_config_version(void)",
        "[Chg_export_struct] : <macro> below\n\t\tdel [GRAULT_WITH_ICU]",
    ],
    "include/grault.h": [
        "[Pub_export_fun] : < grault_attach > visibility change : [GRAULT_STATIC_API] -> [GRAULT_API]",
        "[Chg_export_fun] : < grault_dup > args change : (struct grault_handle*) -> (const struct grault_handle*)",
        "[Dep_export_fun] : < grault_size > deprecated",
        "[Chg_export_struct] : <struct:grault_codec> below"
        "\n\t\tdel [void * grault_codec::icu_in]\n\t\tdel [void * grault_codec::icu_out]",
        "[Chg_export_struct] : <struct:grault_handle> below\n\t\tadd [int grault_handle::flags]",
    ],
    "include/graulterr.h": ["[Add_export_struct] : macro [[GRAULT_ERR_H]]"],
    # In both trees, installed by 1.1 only: newly exported.
    "include/graultfile.h": ["[Add_export_fun] : int grault_file_read(void * buffer,int size)"],
}


def parseApiReport(text):
    """Splits an API report file into checks: [(label, {path: [entries]})],
    a continuation line (two tabs) joined to its entry."""
    checks = []
    path = None
    for line in text.split("\n")[:-1]:
        if line.startswith("\t--- CHECK CHANGE IN <") and line.endswith("> ---"):
            path = line[len("\t--- CHECK CHANGE IN <"):-len("> ---")]
            assert path not in checks[-1][1], "path %s twice in one check" % path
            checks[-1][1][path] = []
        elif line.startswith("\t\t"):
            checks[-1][1][path][-1] += "\n" + line
        elif line == "":
            continue
        elif path is not None and line.startswith("["):
            checks[-1][1][path].append(line)
        else:
            checks.append((line, {}))
            path = None
    return checks


class SurfscanCase(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]

    def surf(self, *args, status=0, env=None):
        proc = self.run([self.surfscan] + list(args), env=env)
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        return proc


class CommandLineTest(SurfscanCase):
    def test_usage_and_option_errors(self):
        for argv, status, stderr_start in [
            ([], 0, ""),
            (["-h"], 0, ""),
            (["--help"], 0, ""),
            (["--mode", "abi"], 0, ""),
            (["-nosuch"], 2, "flag provided but not defined: -nosuch\n"),
            (["-pkgname"], 2, "flag needs an argument: -pkgname\n"),
            (["---mode=api"], 2, "bad flag syntax: ---mode=api\n"),
        ]:
            with self.subTest(argv=argv):
                proc = self.surf(*argv, status=status)
                self.assertEqual(proc.stderr, stderr_start + USAGE)
                self.assertEqual(proc.stdout, "")
        self.assertEqual(os.listdir(self.scratch), [], "no workspace without work")

    def test_partial_package_options_do_nothing(self):
        proc = self.surf("-pkgname", "libfoo", "-oldversion", "1.0-1")
        self.assertEqual(proc.stdout + proc.stderr, "")

    def test_other_mode_prints_usage(self):
        proc = self.surf("-mode", "ABI", "-pkgname", "a", "-oldversion", "1", "-newversion", "2")
        self.assertEqual(proc.stderr, USAGE)
        self.assertFalse(os.path.exists(self.path("report")))

    def test_missing_change_list(self):
        proc = self.surf("-filename", "missing.txt", "-pkgname", "a", "-oldversion", "1", "-newversion", "2",
                         status=1)
        self.assertEqual(proc.stdout, "stat missing.txt: no such file or directory\n")
        self.assertEqual(proc.stderr, USAGE)

    def test_unreadable_change_list_is_fatal(self):
        os.mkdir(self.path("list.d"))
        proc = self.surf("-filename", "list.d", status=1)
        self.assertEqual(proc.stdout, "[Error]  list.d read fail.\n程序退出.\n")


class ApiCheckTest(SurfscanCase):
    def setUp(self):
        super().setUp()
        self.env = self.apt_env().env

    def check(self, name, old, new, status=0):
        return self.surf("-pkgname", name, "-oldversion", old, "-newversion", new, status=status, env=self.env)

    def test_sample_library_between_versions(self):
        proc = self.check("libfoo", "1.0-1", "1.1-1")
        self.assertEqual(proc.stdout, "[Ok]  Have change: libfoo 1.0-1 --> 1.1-1\n")
        self.assertEqual(parseApiReport(self.read("report", "api", "libfoo.txt")),
                         [("libfoo 1.0-1 --> 1.1-1", LIBFOO_CHANGES)])
        self.assertEqual(sorted(os.listdir(self.path("report"))), ["abi", "api"])
        # Dev packages are fetched beside the sources to learn the exported headers.
        self.assertTrue(os.path.isfile(self.path("sources", "old", "libfoo-dev_1.0-1_amd64.deb")))

    def test_two_checks_append_to_the_same_reports(self):
        self.check("libfoo", "1.0-1", "1.1-1")
        self.check("libfoo", "1.0-1", "1.0-1")
        self.check("libfoo", "1.0-1", "1.1-1")
        checks = parseApiReport(self.read("report", "api", "libfoo.txt"))
        self.assertEqual(checks, [("libfoo 1.0-1 --> 1.1-1", LIBFOO_CHANGES)] * 2)
        self.assertEqual(self.read("report", "sourceNoChange.txt"), "There is no change: libfoo 1.0-1 --> 1.0-1\n")

    def test_check_without_changes(self):
        proc = self.check("libfoo", "1.1-1", "1.1-1")
        self.assertEqual(proc.stdout, "[Ok]  There is no change: libfoo 1.1-1 --> 1.1-1\n")
        self.assertEqual(self.read("report", "sourceNoChange.txt"), "There is no change: libfoo 1.1-1 --> 1.1-1\n")
        self.assertEqual(os.listdir(self.path("report", "api")), [])

    def test_fetch_failure(self):
        proc = self.check("libfoo", "0.9-1", "1.1-1", status=1)
        self.assertEqual(proc.stdout, "[Warning]  DownloadSource Fail: libfoo 0.9-1 --> 1.1-1\n")
        self.assertEqual(self.read("report", "sourceFail.txt"), "SourceDownload Fail: libfoo 0.9-1 --> 1.1-1\n")
        self.assertTrue(os.path.isdir(self.path("sources", "new", "libfoo-1.1")), "the new side is still fetched")
        self.assertEqual(os.listdir(self.path("report", "api")), [])
        # An unknown package, and names that are not Debian syntax, fail the same way.
        for name, old in [("nosuch", "1.0"), ("../evil", "1.0"), ("libfoo", "1.0-1 -x")]:
            proc = self.check(name, old, "1.1-1", status=1)
            self.assertEqual(proc.stdout, "[Warning]  DownloadSource Fail: %s %s --> 1.1-1\n" % (name, old))
        self.assertEqual(self.read("report", "sourceFail.txt").count("SourceDownload Fail: "), 4)
        self.assertFalse(os.path.exists(os.path.join(self.scratch, "..", "evil")))

    def test_epoch_versions(self):
        proc = self.check("bar", "1:2.0", "1:2.1")
        self.assertEqual(proc.stdout, "[Ok]  Have change: bar 1:2.0 --> 1:2.1\n")
        self.assertEqual(parseApiReport(self.read("report", "api", "bar.txt")), [("bar 1:2.0 --> 1:2.1", BAR_CHANGES)])
        self.assertTrue(os.path.isfile(self.path("sources", "old", "libbar-dev_1%3a2.0_amd64.deb")))
        self.assertTrue(os.path.isfile(self.path("sources", "old", "bar-2.0", "debian", "api.json")))

    def test_binnmu_version_finds_the_fetched_tree(self):
        proc = self.check("baz", "3.2+b1", "3.2")
        self.assertEqual(proc.stdout, "[Ok]  There is no change: baz 3.2+b1 --> 3.2\n")
        self.assertTrue(os.path.isdir(self.path("sources", "old", "baz-3.2")))

    def test_change_list_with_several_binaries_of_one_source(self):
        with open(self.path("changes.txt"), "w") as f:
            f.write("Upgrade libfoo1 1.0-1 -> 1.1-1\n"
                    "Install baz 3.2\n"
                    "Upgrade libbar2 1:2.0+b1 -> 1:2.1\n"
                    "Upgrade  libfoo-dev\t1.0-1  ->  1.1-1\r\n"
                    "\n")
        proc = self.surf("-filename", "changes.txt", env=self.env)
        lines = proc.stdout.splitlines()
        self.assertEqual(len(lines), 2, proc.stdout)
        self.assertEqual(sorted(line[:4] for line in lines), ["1/2 ", "2/2 "])
        self.assertEqual(sorted(line[4:] for line in lines),
                         ["[Ok]  Have change: bar 1:2.0+b1 --> 1:2.1", "[Ok]  Have change: libfoo 1.0-1 --> 1.1-1"])
        self.assertEqual(sorted(self.read("report", "sourceList.txt").splitlines()),
                         ["bar 1:2.0+b1 1:2.1", "libfoo 1.0-1 1.1-1"])
        self.assertEqual(parseApiReport(self.read("report", "api", "libfoo.txt")),
                         [("libfoo 1.0-1 --> 1.1-1", LIBFOO_CHANGES)])
        # No libbar-dev of the binNMU version exists: the export list comes from the new side.
        self.assertEqual(parseApiReport(self.read("report", "api", "bar.txt")), [("bar 1:2.0+b1 --> 1:2.1", BAR_CHANGES)])

    def test_verdicts_as_a_compiler_reads_the_installed_headers(self):
        proc = self.check("grault", "1.0", "1.1")
        self.assertEqual(proc.stdout, "[Ok]  Have change: grault 1.0 --> 1.1\n")
        [(label, changes)] = parseApiReport(self.read("report", "api", "grault.txt"))
        self.assertEqual(label, "grault 1.0 --> 1.1")
        self.assertEqual(changes, GRAULT_CHANGES)
        # The -dev package exists only as a binNMU of the new source version.
        self.assertTrue(os.path.isfile(self.path("sources", "new", "libgrault-dev_1.1+b1_amd64.deb")))

    def test_change_list_with_bad_names_fails_like_a_fetch(self):
        with open(self.path("changes.txt"), "w") as f:
            f.write("Upgrade ../../evil 1.0 -> 2.0\nUpgrade libfoo1 1.0-1 -> 1.1-1;touch\n")
        proc = self.surf("-filename", "changes.txt", status=1, env=self.env)
        self.assertEqual(sorted(proc.stdout.splitlines()),
                         ["1/2 [Warning]  DownloadSource Fail: ../../evil 1.0 --> 2.0",
                          "2/2 [Warning]  DownloadSource Fail: libfoo 1.0-1 --> 1.1-1;touch"])
        self.assertEqual(len(self.read("report", "sourceFail.txt").splitlines()), 2)

    def test_batched_tags_give_the_same_documents_as_one_run_per_file(self):
        self.check("libfoo", "1.0-1", "1.1-1")
        self.check("bar", "1:2.0", "1:2.1")
        tool = os.environ["KIT_SURFSCAN_API_GENERATE_TOOL"]
        trees = [self.path("sources", side, tree) for side, tree in
                 [("old", "libfoo-1.0"), ("new", "libfoo-1.1"), ("old", "bar-2.0"), ("new", "bar-2.1")]]
        for tree in trees:
            with self.subTest(tree=tree):
                written = self.read(tree, "debian", "api.json")
                documents = {}
                for mode in ("per-file", "batched"):
                    self.assertEqual(self.run([tool, tree, "debian/api.json", mode]).returncode, 0)
                    documents[mode] = self.read(tree, "debian", "api.json")
                self.assertEqual(documents["batched"], documents["per-file"])
                self.assertEqual(written, documents["per-file"])


if __name__ == "__main__":
    unittest.main()
