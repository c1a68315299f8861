#!/usr/bin/env python3
"""Runs scripts/sanitizer-rerun.py on small ctest projects whose tests print what a sanitizer
run prints, and checks which tests it runs once more and whether it passes."""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "sanitizer-rerun.py")

# One test process: counts its runs, then behaves as its kind says on that run.
FAKE_TEST = r"""
name=$1; shift
count="$(dirname "$0")/$(echo "$name" | tr / _).runs"
run=$(( $(cat "$count" 2>/dev/null || echo 0) + 1 )); echo $run >"$count"
[ $run -le $# ] && shift $((run - 1)) || shift $(($# - 1))
ok() { echo "[ RUN      ] $1"; echo "[       OK ] $1 (3 ms)"; echo "[  PASSED  ] 1 test."; }
batch() { ok A.One; ok A.Two; echo "[  PASSED  ] 2 tests."; }
tracer() { echo "Tracer caught signal 11: addr=0x0 pc=0x7f sp=0x7f"; echo "==42==LeakSanitizer has encountered a fatal error."; }
case $1 in
  pass) ok "$name" ;;
  tracer) ok "$name"; tracer; exit 1 ;;
  fail) echo "[ RUN      ] $name"; echo "[  FAILED  ] $name (3 ms)"; exit 1 ;;
  batch-tracer) batch; tracer; exit 1 ;;
  batch-failed) ok A.One; echo "[  FAILED  ] A.Two (3 ms)"; echo "[  PASSED  ] 1 test."; tracer; exit 1 ;;
  batch-pass) batch ;;
  other-pass) ok "Other.Case"; tracer; exit 1 ;;
  crash-first) echo "[ RUN      ] $name"; tracer; echo "[       OK ] $name (3 ms)"; exit 1 ;;
  asan) ok "$name"; echo "==42==ERROR: AddressSanitizer: heap-use-after-free"; tracer; exit 1 ;;
  ubsan) echo "a.cpp:3:5: runtime error: signed integer overflow"; ok "$name"; tracer; exit 1 ;;
  hang) ok "$name"; tracer; exec sleep 600 ;;
  signal) ok "$name"; tracer; kill -SEGV $$ ;;
esac
"""


class SanitizerRerun(unittest.TestCase):
    def run_script(self, tests):
        """tests: {name: [kind of the 1st run, of the 2nd run, ...]} (the last kind repeats).
        Returns the script's exit status and how often each test ran."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        src, build = os.path.join(folder.name, "src"), os.path.join(folder.name, "build")
        os.makedirs(src)
        with open(os.path.join(src, "fake.sh"), "w") as f:
            f.write(FAKE_TEST)
        lines = ["cmake_minimum_required(VERSION 3.25)", "project(fake NONE)", "enable_testing()"]
        for name, kinds in tests.items():
            command = "/nonexistent/program" if kinds == ["missing"] else \
                f'sh ${{CMAKE_CURRENT_SOURCE_DIR}}/fake.sh "{name}" {" ".join(kinds)}'
            lines.append(f"add_test(NAME {name} COMMAND {command})")
            # only a hanging test meets its time limit, however loaded the machine
            timeout = 2 if "hang" in kinds else 600
            lines.append(f"set_tests_properties({name} PROPERTIES TIMEOUT {timeout})")
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run(["cmake", "-S", src, "-B", build], check=True, stdout=subprocess.DEVNULL)
        result = subprocess.run([sys.executable, SCRIPT, "-j", "4"], cwd=build,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        runs = {}
        for name in tests:
            path = os.path.join(src, name.replace("/", "_") + ".runs")
            if os.path.exists(path):
                with open(path) as f:
                    runs[name] = int(f.read())
            else:
                runs[name] = 0
        return result.returncode, runs, result.stdout

    def test_cases(self):
        # name, tests with the kinds of their runs, exit status, runs of each test
        cases = [
            ("all pass", {"A.One": ["pass"], "A.Two": ["pass"]}, 0, {"A.One": 1, "A.Two": 1}),
            ("a tracer crash after the pass runs once more",
             {"A.One": ["tracer", "pass"], "A.Two": ["pass", "fail"]}, 0, {"A.One": 2, "A.Two": 1}),
            ("two crashes after the pass fail", {"A.One": ["tracer"]}, 1, {"A.One": 2}),
            ("a plain failure beside a tracer crash: nothing runs again",
             {"A.One": ["tracer", "pass"], "A.Two": ["fail"]}, 1, {"A.One": 1, "A.Two": 1}),
            ("the pass of another test does not count",
             {"A.One": ["other-pass", "pass"]}, 1, {"A.One": 1}),
            ("a crash before the pass", {"A.One": ["crash-first", "pass"]}, 1, {"A.One": 1}),
            ("an AddressSanitizer report", {"A.One": ["asan", "pass"]}, 1, {"A.One": 1}),
            ("undefined behaviour", {"A.One": ["ubsan", "pass"]}, 1, {"A.One": 1}),
            ("a timeout", {"A.One": ["hang", "pass"]}, 1, {"A.One": 1}),
            ("a signal", {"A.One": ["signal", "pass"]}, 1, {"A.One": 1}),
            ("a batch whose cases all passed runs once more",
             {"S.batch-0-of-2": ["batch-tracer", "batch-pass"], "S.batch-1-of-2": ["batch-pass"]},
             0, {"S.batch-0-of-2": 2, "S.batch-1-of-2": 1}),
            ("a batch with a failed case", {"S.batch-0-of-2": ["batch-failed", "batch-pass"]},
             1, {"S.batch-0-of-2": 1}),
            ("a single case needs its own pass, not a batch's",
             {"A.Three": ["batch-tracer", "pass"]}, 1, {"A.Three": 1}),
            ("a missing program beside a tracer crash",
             {"A.One": ["tracer", "pass"], "A.Two": ["missing"]}, 1, {"A.One": 1, "A.Two": 0}),
            ("names run once more as they are, not as patterns",
             {"P/A.One/0": ["tracer", "pass"], "P/AxOne/0": ["pass", "fail"], "P/A.One/01": ["pass", "fail"]},
             0, {"P/A.One/0": 2, "P/AxOne/0": 1, "P/A.One/01": 1}),
        ]
        # each case in a project of its own, all at once
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            results = list(pool.map(lambda case: self.run_script(case[1]), cases))
        for (name, _, status, runs), (got_status, got_runs, output) in zip(cases, results):
            with self.subTest(name):
                self.assertEqual((got_status, got_runs), (status, runs), output)


if __name__ == "__main__":
    unittest.main()
