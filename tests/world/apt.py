"""An apt configuration that sees the test repository and nothing else."""

import os
import subprocess


def _machineArchitecture():
    return subprocess.run(["dpkg", "--print-architecture"], check=True,
                          capture_output=True, text=True).stdout.strip()


class AptEnvironment:
    """Writes a private apt configuration under scratch_dir/name, with its own
    sources list, state and cache, and runs `apt-get update` with it. It sees
    the repository's suite: "stable" (every version), or one of the releases
    "old" and "new" (binary packages only)."""

    def __init__(self, world_dir, scratch_dir, suite="stable", name="apt"):
        self.world_dir = os.path.abspath(world_dir)
        self.suite = suite
        self.root = os.path.join(os.path.abspath(scratch_dir), name)
        self.config_path = os.path.join(self.root, "apt.conf")
        repo = os.path.join(self.world_dir, "repo")
        if not os.path.isfile(os.path.join(repo, "dists", suite, "Release")):
            raise RuntimeError("no test repository at %s (run build_world.py)" % repo)
        self._writeConfig(repo)
        self.env = dict(os.environ)
        self.env["APT_CONFIG"] = self.config_path
        self.env["LC_ALL"] = "C.UTF-8"
        self.env.pop("LANGUAGE", None)
        self.update()

    def _writeConfig(self, repo):
        etc = os.path.join(self.root, "etc")
        state = os.path.join(self.root, "state")
        cache = os.path.join(self.root, "cache")
        for d in (os.path.join(etc, "apt.conf.d"), os.path.join(etc, "sources.list.d"),
                  os.path.join(etc, "preferences.d"), os.path.join(etc, "trusted.gpg.d"),
                  os.path.join(state, "lists", "partial"),
                  os.path.join(cache, "archives", "partial")):
            os.makedirs(d, exist_ok=True)
        with open(os.path.join(etc, "sources.list"), "w") as f:
            f.write("deb [trusted=yes] file:%s %s main\n" % (repo, self.suite))
            if self.suite == "stable":
                f.write("deb-src [trusted=yes] file:%s stable main\n" % repo)
        status = os.path.join(state, "status")
        open(status, "w").close()
        arch = _machineArchitecture()
        lines = [
            'Dir::Etc "%s";' % etc,
            'Dir::Etc::main "/dev/null";',
            'Dir::Etc::sourcelist "sources.list";',
            'Dir::Etc::sourceparts "sources.list.d";',
            'Dir::Etc::parts "apt.conf.d";',
            'Dir::Etc::preferences "preferences";',
            'Dir::Etc::preferencesparts "preferences.d";',
            'Dir::Etc::trusted "trusted.gpg";',
            'Dir::Etc::trustedparts "trusted.gpg.d";',
            'Dir::State "%s";' % state,
            'Dir::State::lists "lists";',
            'Dir::State::status "%s";' % status,
            'Dir::Cache "%s";' % cache,
            'Dir::Cache::archives "archives";',
            'Dir::Log "%s";' % os.path.join(self.root, "log"),
            'APT::Architecture "%s";' % arch,
            'APT::Architectures { "%s"; };' % arch,
            'APT::Sandbox::User "root";',
            'Acquire::Languages "none";',
            'Acquire::IndexTargets::deb::Contents-deb::DefaultEnabled "false";',
            'APT::Get::List-Cleanup "false";',
        ]
        with open(self.config_path, "w") as f:
            f.write("\n".join(lines) + "\n")

    def update(self):
        """Runs apt-get update; raises with apt's output when it fails."""
        proc = subprocess.run(["apt-get", "-q", "update"], env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if proc.returncode != 0 or "W: " in proc.stderr or "E: " in proc.stderr:
            raise RuntimeError("apt-get update failed (status %d):\n%s%s"
                               % (proc.returncode, proc.stdout, proc.stderr))
