#!/usr/bin/env bash
# The one command that checks everything: the house style, one build of Lenzora that serves
# clang-tidy and every test, the whole suite, the tests against a Firebird server, and the
# readers of stored and outside bytes under the sanitizers. Prints how long each phase took, in
# seconds of the clock and of the processors (what a shared machine's load does not inflate).
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
current=""
started=$(date +%s)
# The processor seconds of the finished children of this shell so far, into $cpu (times runs
# in this shell: a subshell would count only its own children).
timesfile=$(mktemp)
cpu() {
  times >"$timesfile"
  cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
    "$timesfile")
}
phase() {
  current=$1
  shift
  echo "== $current"
  local start cpu_start
  start=$(date +%s)
  cpu
  cpu_start=$cpu
  "$@"
  cpu
  phases+=("$(printf '%-18s %6d s   cpu %7.0f s' "$current" $(($(date +%s) - start)) \
    "$(awk -v a="$cpu" -v b="$cpu_start" 'BEGIN { print a - b }')")")
  current=""
}
summary() {
  local status=$?
  echo "== phases"
  local line
  for line in "${phases[@]}"; do echo "  $line"; done
  [ -z "$current" ] || echo "  $current (failed)"
  cpu
  printf '  %-18s %6d s   cpu %7.0f s\n' total $(($(date +%s) - started)) "$cpu"
  rm -f "$timesfile"
  exit $status
}
trap summary EXIT

# Every case, run in batches (cmake/LenzoraTest.cmake); the cases that need a server skip
# themselves here and run in the next phase.
tests() {
  (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" -L '^batch$' --no-tests=error)
}

phase packages bash scripts/install-deps.sh
phase format bash scripts/ci-lint.sh format
phase build bash scripts/build.sh
phase clang-tidy bash scripts/ci-lint.sh tidy
phase tests tests
phase server-tests bash scripts/ci-firebird-server.sh
phase sanitizer-build bash scripts/ci-sanitizers.sh build
phase sanitizer-tests bash scripts/ci-sanitizers.sh test
