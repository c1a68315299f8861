#!/usr/bin/env bash
# Checks the house style and fails on any finding:
#   scripts/ci-lint.sh format   every tracked .cpp/.h as clang-format formats it
#   scripts/ci-lint.sh tidy     clang-tidy with the project's .clang-tidy on the code of Source/
#   scripts/ci-lint.sh          both
# clang-tidy reads the compile commands of the build in ./build (scripts/build.sh makes it), so
# the one build serves the tests and the lint: it checks the unity batches of the program's
# library (one parse of the shared headers per batch, which keeps the run short) and the files
# compiled on their own, without gcc's precompiled headers (clang cannot read them).
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-all}"

if [ "$what" != tidy ]; then
  echo "== clang-format"
  git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 50 clang-format --dry-run --Werror
fi
[ "$what" != format ] || exit 0

echo "== clang-tidy"
[ -f build/compile_commands.json ] || bash scripts/build.sh
lint=build/lint
mkdir -p "$lint"
python3 - build/compile_commands.json "$lint/compile_commands.json" <<'PY'
import json, shlex, sys
entries, seen = [], set()
# A file that two targets compile (main.cpp also in a benchmark) is checked once, as the
# program compiles it.
def benchmark(e):
    return "/Benchmarks/" in (e.get("command") or " ".join(e.get("arguments", [])))
for e in sorted(json.load(open(sys.argv[1])), key=benchmark):
    if e["file"] in seen:
        continue
    seen.add(e["file"])
    entries.append(e)
for e in entries:
    args = e.pop("arguments", None) or shlex.split(e.pop("command"))
    # gcc's precompiled header: "-include <dir>/cmake_pch.hxx" and its warning switch
    cleaned, i = [], 0
    while i < len(args):
        if args[i] == "-include" and i + 1 < len(args) and args[i + 1].endswith("cmake_pch.hxx"):
            i += 2
            continue
        if args[i] != "-Winvalid-pch":
            cleaned.append(args[i])
        i += 1
    e["arguments"] = cleaned
json.dump(entries, open(sys.argv[2], "w"), indent=1)
PY
log="$lint/clang-tidy.log"
# A file whose preprocessed input, arguments, configuration and tool are unchanged keeps its
# output from the cache (LENZORA_TIDY_CACHE), in any clone; the others are checked.
cache="${LENZORA_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lenzora/clang-tidy}"
# The batches include .cpp files by design, hence no bugprone-suspicious-include.
python3 scripts/clang-tidy-cached.py --db "$lint" --root "$PWD" --cache "$cache" --jobs "$(nproc)" \
  --prefix "$PWD/Source/" --prefix "$PWD/build/CMakeFiles/lenzora_core.dir/Unity/" -- \
  -quiet -header-filter="$PWD/Source/" -checks=-bugprone-suspicious-include >"$log" 2>&1 || { cat "$log"; exit 1; }
tail -n 1 "$log"
# A header's finding shows once per batch that includes it.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "clang-tidy: $(echo "$findings" | wc -l) finding(s)"
  exit 1
fi
echo "clang-tidy: no findings"
