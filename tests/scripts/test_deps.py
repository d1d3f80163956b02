"""scripts/deps.sh on a machine where packages are missing: as root it installs them
(apt-get update, then apt-get install); as another user it names them and stops,
naming sudo only where there is one. It runs on a PATH of its own here, with
stand-ins for id, dpkg-query, apt-get and sudo."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

DEPS = None  # set by main()


def stand_in(bin_dir, name, script):
    path = os.path.join(bin_dir, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + script + "\n")
    os.chmod(path, 0o755)


class DepsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="daylo-deps-")
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        self.log = os.path.join(self.dir, "log")
        for tool in ("bash", "grep", "cat"):
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        stand_in(self.bin, "apt-get", f'echo "apt-get $*" >> {self.log}')

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_deps(self, uid, installed=False, sudo=False):
        stand_in(self.bin, "id", f'[ "$1" = -u ] && echo {uid}')
        # dpkg-query -W -f='${Status}' PKG: each package asked about is written down.
        self.asked = os.path.join(self.dir, "asked")
        if os.path.exists(self.asked):
            os.unlink(self.asked)
        answer = "echo 'install ok installed'" if installed else "exit 1"
        stand_in(self.bin, "dpkg-query", f'for a; do last=$a; done; echo "$last" >> {self.asked}; {answer}')
        if sudo:
            stand_in(self.bin, "sudo", 'exec "$@"')
        env = {"PATH": self.bin, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        return subprocess.run([os.path.join(self.bin, "bash"), DEPS, "build"], env=env, capture_output=True,
                              text=True, timeout=30)

    def packages(self):
        """The packages deps.sh asked dpkg-query about, in its order."""
        with open(self.asked) as f:
            return " ".join(f.read().split())

    def apt_calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def test_another_user_is_told_what_to_install_and_how(self):
        cases = [
            ("no sudo", False, "Install them as root with: apt-get install {}\n"),
            ("sudo", True, "Install them with: sudo apt-get install {}\n"),
        ]
        for name, sudo, how in cases:
            with self.subTest(name):
                r = self.run_deps(1000, sudo=sudo)
                pkgs = self.packages()
                self.assertIn("make", pkgs.split())
                self.assertEqual((r.returncode, r.stdout), (1, ""))
                self.assertEqual(r.stderr, f"DAYLO needs these packages: {pkgs}\n" + how.format(pkgs))
                self.assertEqual(self.apt_calls(), [])
                if not sudo:
                    self.assertNotIn("sudo", r.stderr)

    def test_root_installs_what_is_missing(self):
        r = self.run_deps(0)
        pkgs = self.packages()
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, f"Installing: {pkgs}\n", ""))
        self.assertEqual(self.apt_calls(), ["apt-get update -qq", f"apt-get install -y -qq {pkgs}"])

    def test_nothing_missing_is_nothing_said(self):
        for uid in (0, 1000):
            with self.subTest(uid=uid):
                r = self.run_deps(uid, installed=True)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "", ""))
                self.assertEqual(self.apt_calls(), [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_deps.py PATH_TO_DEPS_SH [unittest args]")
    DEPS = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
