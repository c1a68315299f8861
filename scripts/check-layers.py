#!/usr/bin/env python3
"""Checks the folder layers of Source/ and exits non-zero on a breach:
- the root of Source/ holds no unit but main.cpp;
- Source/Platform includes nothing outside Source/Platform;
- the include graph of Platform, Core, Models and Gui has no cycle.
Usage: check-layers.py [SOURCE_DIR]"""
import os
import re
import sys

LAYERED = ("Platform", "Core", "Models", "Gui")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units(source):
    for folder, _, names in os.walk(source):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, source).replace(os.sep, "/"), path


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Source")
    faults = []
    edges = {}  # (from folder, to folder) -> first file that makes the edge
    for rel, path in units(source):
        top = rel.split("/")[0]
        if "/" not in rel:
            if rel != "main.cpp":
                faults.append(f"{rel}: units belong into a folder of Source/, not its root")
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for inc in INCLUDE.findall(text):
            if "/" not in inc:
                continue  # a file of the same folder
            target = inc.split("/")[0]
            if not os.path.isdir(os.path.join(source, target)) or target == top:
                continue
            if top == "Platform":
                faults.append(f"{rel}: Platform includes {inc}")
            if top in LAYERED and target in LAYERED:
                edges.setdefault((top, target), rel)

    def cycle_from(start):
        stack, seen = [(start, [start])], set()
        while stack:
            node, trail = stack.pop()
            for (a, b) in edges:
                if a != node:
                    continue
                if b == start:
                    return trail + [b]
                if b not in seen:
                    seen.add(b)
                    stack.append((b, trail + [b]))
        return None

    for folder in LAYERED:
        trail = cycle_from(folder)
        if trail:
            hops = ", ".join(f"{a} -> {b} ({edges[(a, b)]})" for a, b in zip(trail, trail[1:]))
            faults.append(f"include cycle: {hops}")
            break
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
