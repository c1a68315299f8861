#!/usr/bin/env python3
"""Runs scripts/clang-tidy-cached.py on a small source tree of its own: a finding is reported
the same from the cache, in a copy of the tree at another place too, and a changed header is
checked again."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "clang-tidy-cached.py")
FINDING = "[bugprone-sizeof-expression]"


class ClangTidyCached(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.cache = os.path.join(self.dir, "cache")
        self.tree(os.path.join(self.dir, "one"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    @staticmethod
    def write(path, text):
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def tree(self, root):
        os.makedirs(os.path.join(root, "build"))
        self.write(os.path.join(root, ".clang-tidy"), "Checks: '-*,bugprone-sizeof-expression'\n")
        self.write(os.path.join(root, "a.h"), "inline int size() { return 4; }\n")
        self.write(os.path.join(root, "a.cpp"), '#include "a.h"\nint twice() { return 2 * size(); }\n')
        self.tree_database(root)

    def run_tidy(self, root):
        run = subprocess.run([sys.executable, SCRIPT, "--db", os.path.join(root, "build"), "--root", root,
                              "--cache", self.cache, "--jobs", "2", "--prefix", root + "/", "--",
                              "-quiet", "-header-filter=" + root + "/"],
                             capture_output=True, text=True, check=True)
        return run.stdout

    def test_a_finding_comes_from_the_cache_until_its_input_changes(self):
        one = os.path.join(self.dir, "one")
        self.write(os.path.join(one, "a.h"), "inline int size() { return sizeof(sizeof(int)); }\n")
        first = self.run_tidy(one)
        self.assertIn(one + "/a.h:1:", first)
        self.assertIn(FINDING, first)
        self.assertIn("0 from the cache", first)

        again = self.run_tidy(one)
        self.assertIn("1 from the cache", again)
        self.assertEqual(first.splitlines()[:-1], again.splitlines()[:-1])

        other = os.path.join(self.dir, "other")
        shutil.copytree(one, other, ignore=shutil.ignore_patterns("compile_commands.json"))
        self.tree_database(other)
        moved = self.run_tidy(other)
        self.assertIn("1 from the cache", moved)
        self.assertIn(other + "/a.h:1:", moved)
        self.assertNotIn(one, moved)

        self.write(os.path.join(one, "a.h"), "inline int size() { return 4; }\n")
        mended = self.run_tidy(one)
        self.assertIn("0 from the cache", mended)
        self.assertNotIn(FINDING, mended)

    def tree_database(self, root):
        entry = {"directory": os.path.join(root, "build"), "file": os.path.join(root, "a.cpp"),
                 "arguments": ["/usr/bin/c++", "-I" + root, "-std=c++20", "-o", "a.o", "-c",
                               os.path.join(root, "a.cpp")]}
        self.write(os.path.join(root, "build", "compile_commands.json"), json.dumps([entry]))


if __name__ == "__main__":
    unittest.main()
