#!/usr/bin/env python3
"""Runs scripts/ci-firebird-server.sh with server programs that never answer or stop at once, and
checks that it gives up in time with its reason, the server's output and exit code 1, leaving no
server process and no work folder behind."""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "ci-firebird-server.sh")

# The server program starts as the user firebird: it says who it is on its output, which the
# script shows when it gives up, then behaves as its case says.
FAKE_SERVER = """#!/bin/sh
echo "fake server $$ started with $*" >&2
{behaviour}
"""


def process_gone(pid):
    """Whether the process has ended (a zombie counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[-1].startswith("Z")
    except FileNotFoundError:
        return True


class GivingUp(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ci-firebird-server-test.")
        self.addCleanup(shutil.rmtree, self.folder)
        os.chmod(self.folder, 0o755)  # the server runs as another user

    def run_script(self, behaviour, wait):
        server = os.path.join(self.folder, "firebird")
        with open(server, "w") as f:
            f.write(FAKE_SERVER.format(behaviour=behaviour))
        os.chmod(server, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
        env = dict(os.environ, LENZORA_FB_SERVER_BIN=server, LENZORA_FB_SERVER_WAIT=str(wait))
        started = time.monotonic()
        # "true" would run, and the script pass, only if the server answered.
        result = subprocess.run(["bash", SCRIPT, "true"], env=env, capture_output=True, text=True,
                                timeout=120)
        return result, time.monotonic() - started

    def test_cases(self):
        cases = [
            # name, behaviour, wait, message, least and most seconds it takes
            ("never answers", "exec sleep 600", 3,
             r"ci-firebird-server: the server does not answer on 127\.0\.0\.1/\d+ after 3 s", 3, 25),
            # given up at once, not after its waiting time
            ("stops at once", 'echo "fake server: cannot bind its port" >&2; exit 3', 60,
             r"ci-firebird-server: the server stopped before it answered on 127\.0\.0\.1/\d+", 0, 25),
        ]
        for name, behaviour, wait, message, least, most in cases:
            with self.subTest(name):
                result, seconds = self.run_script(behaviour, wait)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertRegex(result.stderr, message)
                self.assertIn("ci-firebird-server: the server's output:", result.stderr)
                started = re.search(r"fake server (\d+) started with -p (\d+) -el (\S+)", result.stderr)
                self.assertIsNotNone(started, result.stderr)
                self.assertGreaterEqual(seconds, least)
                self.assertLess(seconds, most)
                pid, lock = int(started.group(1)), started.group(3)
                self.assertTrue(process_gone(pid), f"server process {pid} left running")
                self.assertFalse(os.path.exists(os.path.dirname(lock)), "work folder left behind")
                self.assertNotIn("Firebird server on", result.stdout)

    def test_wait_must_be_seconds(self):
        result, _ = self.run_script("exec sleep 600", "1m")
        self.assertEqual(result.returncode, 1)
        self.assertIn('LENZORA_FB_SERVER_WAIT is a number of seconds, not "1m"', result.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
