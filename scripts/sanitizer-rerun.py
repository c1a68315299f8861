#!/usr/bin/env python3
"""Decides which failed tests of a sanitizer run may run once more.

LeakSanitizer's own tracer can crash at a process's exit while an engine thread ends; the
test has passed by then. A failed test qualifies for one more run only when its own output
shows its pass and, after it, that crash, and nothing else went wrong in it. Any other
failure ends the run.

Usage: sanitizer-rerun.py JUNIT_XML
  Reads the JUnit file that `ctest --output-junit` wrote. Prints a ctest -R expression that
  names exactly the qualifying tests and exits 0; exits 1 (with the reasons on stderr) when
  a failed test does not qualify; exits 0 with empty output when no test failed."""
import re
import sys
import xml.etree.ElementTree as ET

TRACER_CRASH = "LeakSanitizer has encountered a fatal error"
# Signs of a fault of the test's own, which a crash of the tracer must not hide.
FAULTS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer: detected memory leaks",
    "runtime error:",
    "[  FAILED  ]",
)


def literal(name):
    """name as a CMake regular expression that matches only itself."""
    return re.sub(r"([.\[\]()*+?^$|\\])", r"\\\1", name)


def reason_not_to_rerun(name, output):
    passed = output.rfind(f"[       OK ] {name} (")
    if passed < 0:
        return "its output shows no pass of its own"
    crash = output.find(TRACER_CRASH, passed)
    if crash < 0:
        return "its output shows no crash of LeakSanitizer's tracer after its pass"
    for fault in FAULTS:
        if fault in output:
            return f"its output shows \"{fault}\""
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = ET.parse(sys.argv[1]).getroot()
    rerun, refused = [], []
    for case in root.iter("testcase"):
        if case.get("status") != "fail" and case.find("failure") is None:
            continue
        name = case.get("name", "")
        out = case.find("system-out")
        reason = reason_not_to_rerun(name, out.text or "" if out is not None else "")
        if reason:
            refused.append(f"{name}: {reason}")
        else:
            rerun.append(name)
    if refused:
        print("Failed, not a crash of LeakSanitizer's tracer after the test's pass:", file=sys.stderr)
        for line in refused:
            print(f"  {line}", file=sys.stderr)
        return 1
    if rerun:
        print("^(" + "|".join(literal(n) for n in sorted(set(rerun))) + ")$")
    return 0


if __name__ == "__main__":
    sys.exit(main())
