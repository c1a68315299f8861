#!/usr/bin/env python3
"""Runs clang-tidy on the files of a compilation database that start with one of the given
prefixes, in parallel, and prints each file's output in the order of the database.

What clang-tidy reports on a file follows from what it reads: the file as clang's preprocessor
makes it (every header included), the compile arguments, the configuration and the tool itself.
Each file's output is kept under the hash of these in the cache folder, so that a file whose
input has not changed is not checked again, in this clone or another: the source folder is
written as a placeholder in the hash and in the kept output. A file that clang cannot
preprocess is checked and not kept. Outputs not used for 30 days are removed.

  clang-tidy-cached.py --db DIR --root SRC --cache DIR [--jobs N] [--tidy PROGRAM]
                       --prefix PATH [--prefix PATH ...] -- CLANG-TIDY-ARGUMENTS
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys
import time

ROOT_MARK = "@LENZORA_ROOT@"
KEEP_DAYS = 30


def compiler_arguments(entry, clang):
    """The entry's compiler call as a preprocessor call of clang that writes to its output."""
    args = list(entry["arguments"])
    out = [clang]
    i = 1
    while i < len(args):
        if args[i] == "-o" and i + 1 < len(args):
            i += 2
            continue
        if args[i] != "-c":
            out.append(args[i])
        i += 1
    return out + ["-E", "-o", "-"]


class Runner:
    def __init__(self, options):
        self.options = options
        self.root = options.root.rstrip("/")
        version = subprocess.run([options.tidy, "--version"], capture_output=True, text=True, check=True)
        config = ""
        config_file = os.path.join(self.root, ".clang-tidy")
        if os.path.exists(config_file):
            with open(config_file, encoding="utf-8") as f:
                config = f.read()
        self.base = "\0".join([version.stdout, config, self.normalise(" ".join(options.tidy_args))])
        self.hits = 0

    def normalise(self, text):
        return text.replace(self.root, ROOT_MARK)

    def key(self, entry):
        pre = subprocess.run(compiler_arguments(entry, self.options.clang), cwd=entry["directory"],
                             capture_output=True)
        if pre.returncode != 0:
            return None
        digest = hashlib.sha256()
        for part in (self.base, self.normalise(" ".join(entry["arguments"]))):
            digest.update(part.encode())
            digest.update(b"\0")
        digest.update(self.normalise(pre.stdout.decode("utf-8", "surrogateescape")).encode(
            "utf-8", "surrogateescape"))
        return digest.hexdigest()

    def check(self, entry):
        key = self.key(entry)
        path = os.path.join(self.options.cache, key[:2], key) if key else None
        if path and os.path.exists(path):
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                text = f.read()
            os.utime(path)
            self.hits += 1
            return text.replace(ROOT_MARK, self.root)
        run = subprocess.run([self.options.tidy, "-p", self.options.db] + self.options.tidy_args
                             + [entry["file"]], capture_output=True)
        text = (run.stdout + run.stderr).decode("utf-8", "surrogateescape")
        if path:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            temporary = f"{path}.{os.getpid()}.tmp"
            with open(temporary, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(self.normalise(text))
            os.replace(temporary, path)  # whole or not at all, also with parallel runs
        return text


def prune(cache):
    limit = time.time() - KEEP_DAYS * 86400
    for folder, _, files in os.walk(cache):
        for name in files:
            path = os.path.join(folder, name)
            try:
                if os.path.getmtime(path) < limit:
                    os.remove(path)
            except OSError:
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--db", required=True, help="folder of compile_commands.json")
    parser.add_argument("--root", required=True, help="the source folder")
    parser.add_argument("--cache", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--tidy", default="clang-tidy-14")
    parser.add_argument("--clang", default="clang++-14")
    parser.add_argument("--prefix", action="append", required=True)
    parser.add_argument("tidy_args", nargs="*")
    options = parser.parse_args()
    with open(os.path.join(options.db, "compile_commands.json"), encoding="utf-8") as f:
        entries = [e for e in json.load(f) if any(e["file"].startswith(p) for p in options.prefix)]
    runner = Runner(options)
    with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for entry, text in zip(entries, pool.map(runner.check, entries)):
            print(f"clang-tidy {entry['file']}")
            sys.stdout.write(text)
    print(f"clang-tidy: {len(entries)} file(s), {runner.hits} from the cache {options.cache}")
    prune(options.cache)


if __name__ == "__main__":
    main()
