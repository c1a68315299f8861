#!/usr/bin/env python3
"""Runs the sanitizer suites through ctest, and once more by name only the tests that
LeakSanitizer's own tracer failed after they had passed.

The tracer can crash at a process's exit while an engine thread ends; the test has passed by
then. A failed test qualifies for one more run only when ctest reports it as plainly failed
(not a timeout, a signal or a missing program) and its own output shows its own pass (of a
batch of cases: GoogleTest's line that all passed) and, after it, that crash, and no fault
besides. When any failed test does not qualify, nothing
runs again and the run fails. The qualifying tests run once more, by their exact names, and
each of them, and no other, must pass then.

Usage: sanitizer-rerun.py CTEST_OPTION...
  Runs `ctest CTEST_OPTION...` in the current folder (a build folder); exits 0 when all
  tests passed at first or in their one more run, 1 otherwise."""
import re
import subprocess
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
# ctest's summary line of one failed test: "  12 - Suite.Case (Failed)"
FAILED_LINE = re.compile(r"^\s*\d+ - (.+) \(([^()]+)\)$")
# A test that runs a batch of one executable's cases, and GoogleTest's line when all passed.
BATCH = re.compile(r"\.batch-\d+-of-\d+$")
BATCH_PASSED = re.compile(r"^\[  PASSED  \] \d+ tests?\.$", re.M)
# Tests that ctest counts as skipped, not failed.
SKIPPED = re.compile(r"^SKIP_(RETURN_CODE|REGULAR_EXPRESSION)")


def literal(name):
    """name as a CMake regular expression that matches only itself."""
    return re.sub(r"([.\[\]()*+?^$|\\])", r"\\\1", name)


def run_ctest(options, junit):
    """Runs ctest with options, echoing its output; returns (exit status, output)."""
    proc = subprocess.Popen(["ctest", *options, "--output-junit", junit], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace")
    lines = []
    for line in proc.stdout:
        sys.stdout.write(line)
        lines.append(line)
    sys.stdout.flush()
    return proc.wait(), "".join(lines)


def failed_by_summary(output):
    """{name: reason} of the tests that ctest's closing summary lists as failed."""
    failed, inside = {}, False
    for line in output.splitlines():
        if line.startswith("The following tests FAILED:"):
            inside = True
        elif inside:
            m = FAILED_LINE.match(line)
            if not m:
                break
            failed[m.group(1)] = m.group(2)
    return failed


def cases(junit):
    """{name: (status, skip message, output)} of every test in a ctest JUnit file."""
    result = {}
    for case in ET.parse(junit).getroot().iter("testcase"):
        skipped = case.find("skipped")
        out = case.find("system-out")
        result[case.get("name", "")] = (
            case.get("status", ""),
            skipped.get("message", "") if skipped is not None else "",
            (out.text or "") if out is not None else "",
        )
    return result


def failed_by_junit(junit_cases):
    return {
        name
        for name, (status, skip, _) in junit_cases.items()
        if status == "fail" or (status == "notrun" and not SKIPPED.match(skip))
    }


def reason_not_to_rerun(name, reason, junit_case):
    if reason != "Failed":
        return f"ctest reports \"{reason}\""
    if junit_case is None:
        return "its output is missing"
    output = junit_case[2]
    if BATCH.search(name):
        # a batch of cases (cmake/LenzoraTest.cmake): GoogleTest's closing line of the process
        passes = list(BATCH_PASSED.finditer(output))
        passed = passes[-1].start() if passes else -1
    else:
        passed = output.rfind(f"[       OK ] {name} (")
    if passed < 0:
        return "its output shows no pass of its own"
    if output.find(TRACER_CRASH, passed) < 0:
        return "its output shows no crash of LeakSanitizer's tracer after its pass"
    for fault in FAULTS:
        if fault in output:
            return f"its output shows \"{fault}\""
    return None


def to_rerun(output, junit_cases):
    """The names of the tests to run once more, or None (with the reasons on stderr)."""
    failed = failed_by_summary(output)
    refused = []
    if not failed:
        refused.append("ctest failed without naming a failed test")
    for name in sorted(failed_by_junit(junit_cases) - failed.keys()):
        refused.append(f"{name}: failed, but missing from ctest's summary")
    for name, reason in sorted(failed.items()):
        why = reason_not_to_rerun(name, reason, junit_cases.get(name))
        if why:
            refused.append(f"{name}: {why}")
    if refused:
        print("Failed, not a crash of LeakSanitizer's tracer after the test's pass:", file=sys.stderr)
        for line in refused:
            print(f"  {line}", file=sys.stderr)
        return None
    return sorted(failed)


def main():
    options = sys.argv[1:]
    if not options or options[0] in ("-h", "--help"):
        print(__doc__, file=sys.stderr)
        return 2
    status, output = run_ctest(options, "ctest-sanitizers.xml")
    if status == 0:
        return 0
    names = to_rerun(output, cases("ctest-sanitizers.xml"))
    if not names:
        return 1
    print("LeakSanitizer's tracer crashed after these tests passed; they run once more: "
          + " ".join(names), flush=True)
    timeout = [options[i + 1] for i in range(len(options) - 1) if options[i] == "--timeout"]
    status, _ = run_ctest(["--output-on-failure", "--no-tests=error", *(["--timeout", timeout[-1]] if timeout else []),
                           "-R", "^(" + "|".join(literal(n) for n in names) + ")$"], "ctest-rerun.xml")
    again = cases("ctest-rerun.xml")
    ran = sorted(again)
    if status != 0 or ran != names or any(s != "run" for s, _, _ in again.values()):
        print(f"The run once more did not pass exactly these tests: {' '.join(names)} (ran: {' '.join(ran)})",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
