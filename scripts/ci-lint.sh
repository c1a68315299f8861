#!/usr/bin/env bash
# Checks the house style: every tracked .cpp/.h as clang-format formats it, and clang-tidy
# with the project's .clang-tidy on the code of Source/. Fails on any finding.
# clang-tidy reads the unity batches of the program's library (one parse of the shared
# headers per batch, which keeps the run short) from a configure-only build folder without
# precompiled headers (clang cannot read gcc's).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

echo "== clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 50 clang-format --dry-run --Werror

echo "== clang-tidy"
lint=build/lint
cmake -S . -B "$lint" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
  -DBUILD_TESTING=OFF >/dev/null
log="$lint/clang-tidy.log"
# The batches include .cpp files by design, hence no bugprone-suspicious-include.
run-clang-tidy -p "$lint" -j "$(nproc)" -quiet -header-filter="$PWD/Source/" \
  -checks=-bugprone-suspicious-include \
  "$PWD/Source/" "$lint/CMakeFiles/lenzora_core.dir/Unity/" >"$log" 2>&1 || true
# A header's finding shows once per batch that includes it.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "clang-tidy: $(echo "$findings" | wc -l) finding(s)"
  exit 1
fi
echo "clang-tidy: no findings"
