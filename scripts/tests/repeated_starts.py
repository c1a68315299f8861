#!/usr/bin/env python3
"""Starts the program many times in a row and checks that every start attaches its database:
on a fresh data folder right after lenzora-setup, after a program killed (SIGKILL) at a random
moment after it attached, after one killed as soon as it attached, and after one ended by
SIGTERM. Each data folder's engines keep their shared lock files in a folder of their own
(FIREBIRD_LOCK): a process killed inside the engine must not hold up other users of the engine. A start has attached when the engine holds its lock on the database file (/proc/locks
names the program's process); a start that refuses the database never gets there and logs why.

    repeated_starts.py --bin BUILD_DIR [--starts N] [--setup-every K] [--seed S]

The program runs on the offscreen platform unless DISPLAY is set and --display is given (on an
X display libraries of the program fork helper processes during the start)."""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

ATTACH_TIMEOUT = 60.0  # seconds; a refusal shows a message box and waits for the user


def engine_holds(pid, inode):
    """Whether process pid holds a lock on the file with that inode."""
    with open("/proc/locks", encoding="ascii") as locks:
        for line in locks:
            fields = line.split()
            # 1: FLOCK  ADVISORY  WRITE 4711 fe:01:123456 0 EOF
            if len(fields) >= 6 and fields[4] == str(pid) and fields[5].rsplit(":", 1)[-1] == str(inode):
                return True
    return False


class Home:
    """A data folder of its own, made by lenzora-setup."""

    def __init__(self, bin_dir, display):
        self.root = tempfile.TemporaryDirectory(prefix="lenzora-starts-")
        self.runtime = os.path.join(self.root.name, "run")
        os.mkdir(self.runtime, 0o700)
        lock = os.path.join(self.root.name, "fblock")
        os.mkdir(lock, 0o700)
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.root.name, "data"),
                        XDG_RUNTIME_DIR=self.runtime, FIREBIRD_LOCK=lock)
        if not display:
            self.env["QT_QPA_PLATFORM"] = "offscreen"
        folder = os.path.join(self.env["XDG_DATA_HOME"], "Brevanto", "Lenzora", "1.0")
        self.database = os.path.join(folder, "Daten", "Daten.fdb")
        self.log = os.path.join(folder, "lenzora.log")
        setup = subprocess.run([os.path.join(bin_dir, "lenzora-setup")], env=self.env,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
        if setup.returncode != 0:
            raise RuntimeError("lenzora-setup failed:\n" + setup.stdout + setup.stderr)

    def log_tail(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return "".join(log.readlines()[-8:])
        except OSError:
            return "(no log)\n"


def start(bin_dir, home):
    return subprocess.Popen([os.path.join(bin_dir, "lenzora"), "-l"], env=home.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def wait_attached(program, home):
    """Seconds until the program held the database, or None when it ended or refused."""
    inode = os.stat(home.database).st_ino
    begun = time.monotonic()
    while time.monotonic() - begun < ATTACH_TIMEOUT:
        if engine_holds(program.pid, inode):
            return time.monotonic() - begun
        if program.poll() is not None:
            return None
        time.sleep(0.01)
    return None


def end(program, sig):
    program.send_signal(sig)
    try:
        program.wait(timeout=60)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
        return False
    return sig == signal.SIGKILL or program.returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the build folder with lenzora and lenzora-setup")
    parser.add_argument("--starts", type=int, default=20)
    parser.add_argument("--setup-every", type=int, default=10, help="a fresh data folder every K starts")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--display", action="store_true", help="use $DISPLAY instead of offscreen")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)
    print(f"{args.starts} starts, a fresh data folder every {args.setup_every}, seed {seed}", flush=True)

    failures = []
    home = None
    before = "set-up"
    for n in range(args.starts):
        if n % args.setup_every == 0:
            home = Home(args.bin, args.display)
            before = "set-up"
        elif n % 4 == 1:
            # a program killed at some moment after it attached
            killed = start(args.bin, home)
            wait_attached(killed, home)
            time.sleep(rng.uniform(0.0, 1.0))
            end(killed, signal.SIGKILL)
            before = "a program killed while it started up"
        program = start(args.bin, home)
        seconds = wait_attached(program, home)
        if seconds is None:
            failures.append(n)
            print(f"start {n + 1} (after {before}) did not attach; the log ends:\n{home.log_tail()}", flush=True)
            end(program, signal.SIGKILL)
            before = "a refused start"
            continue
        # the next start follows a killed program or one that ended in order
        how = signal.SIGKILL if n % 2 == 0 else signal.SIGTERM
        if not end(program, how):
            failures.append(n)
            print(f"start {n + 1}: the program did not end in order on SIGTERM", flush=True)
        before = "a program killed with the database attached" if how == signal.SIGKILL else "SIGTERM"

    print(f"{args.starts - len(failures)} of {args.starts} starts attached (seed {seed})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
