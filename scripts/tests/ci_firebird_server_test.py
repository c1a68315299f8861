#!/usr/bin/env python3
"""Runs scripts/ci-firebird-server.sh with server programs that never answer or stop at once, and
checks that it gives up in time with its reason, the server's output and exit code 1, leaving no
server process and no work folder behind; and with a server that only listens, killed after a
case, that the death is told by name and the cases after it run against a new server."""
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


def run_script(folder, behaviour, wait, command=("true",), **settings):
    """Runs the script with the fake server of behaviour; gives its result and its seconds."""
    server = os.path.join(folder, "firebird")
    with open(server, "w") as f:
        f.write(FAKE_SERVER.format(behaviour=behaviour))
    os.chmod(server, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
    env = dict(os.environ, LENZORA_FB_SERVER_BIN=server, LENZORA_FB_SERVER_WAIT=str(wait), **settings)
    started = time.monotonic()
    # "true" would run, and the script pass, only if the server answered.
    result = subprocess.run(["bash", SCRIPT, *command], env=env, capture_output=True, text=True, timeout=120)
    return result, time.monotonic() - started


class GivingUp(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ci-firebird-server-test.")
        self.addCleanup(shutil.rmtree, self.folder)
        os.chmod(self.folder, 0o755)  # the server runs as another user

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
                result, seconds = run_script(self.folder, behaviour, wait)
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
        result, _ = run_script(self.folder, "exec sleep 600", "1m")
        self.assertEqual(result.returncode, 1)
        self.assertIn('LENZORA_FB_SERVER_WAIT is a number of seconds, not "1m"', result.stderr)


# A server that only listens on its port (-p PORT) and closes what it accepts.
LISTENING_SERVER = """exec /usr/bin/python3 -c '
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
while True:
    s.accept()[0].close()
' "$2"
"""

# A case that passes when it reaches the server the script names, and says which port it reached.
REACHING_CASE = ("import os, socket; host, port = os.environ['LENZORA_TEST_FB_SERVER'].split('/'); "
                 "socket.create_connection((host, int(port)), 5).close(); print('reached', port)")


class ServerDeath(unittest.TestCase):
    """The server killed after the first case: the death is told by name, a new server serves
    the cases after it, and the run fails for the death alone."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ci-firebird-server-test.")
        self.addCleanup(shutil.rmtree, self.folder)
        os.chmod(self.folder, 0o755)
        self.build = os.path.join(self.folder, "build")
        os.mkdir(self.build)
        with open(os.path.join(self.build, "CTestTestfile.cmake"), "w") as f:
            for name in ("Fake.FirstFirebirdServer", "Fake.SecondFirebirdServer", "Alone.ThirdFirebirdServer",
                         "Fake.NotAServerCase"):
                f.write(f'add_test([=[{name}]=] "/usr/bin/python3" "-c" "{REACHING_CASE}")\n'
                        f'set_tests_properties([=[{name}]=] PROPERTIES LABELS "single" '
                        f'WORKING_DIRECTORY "{self.build}")\n')

    def test_a_killed_server_is_told_and_replaced(self):
        result, _ = run_script(self.folder, LISTENING_SERVER, 20, command=(),
                                LENZORA_BUILD_DIR=self.build, LENZORA_FB_SERVER_JOBS="1",
                                LENZORA_FB_SERVER_KILL_AFTER="1", LENZORA_FB_SERVER_ALONE="^Alone\\.")
        output = result.stdout + result.stderr
        self.assertEqual(result.returncode, 1, output)
        servers = re.findall(r"Firebird server on 127\.0\.0\.1/(\d+) \(process (\d+)", result.stdout)
        self.assertEqual(len(servers), 2, output)
        self.assertIn("3 cases, 1 of them one at a time", result.stdout)
        self.assertRegex(result.stderr, r"THE FIREBIRD SERVER DIED: process %s on 127\.0\.0\.1/%s no longer "
                         r"answers after Fake\.FirstFirebirdServer" % (servers[0][1], servers[0][0]))
        # the cases after the death reached the new server
        for name in ("Fake.SecondFirebirdServer", "Alone.ThirdFirebirdServer"):
            self.assertRegex(result.stdout, r"\d passed +%s" % re.escape(name))
        self.assertEqual(result.stdout.count("FAILED"), 0, output)
        self.assertIn("3 passed, 0 skipped, 0 failed of 3 cases; the server died 1 time(s)", result.stdout)
        self.assertIn("the server died after Fake.FirstFirebirdServer", result.stdout)
        for _, pid in servers:
            self.assertTrue(process_gone(int(pid)), f"server process {pid} left running")


if __name__ == "__main__":
    sys.exit(unittest.main())
