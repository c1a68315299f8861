#!/usr/bin/env bash
# The one command that checks everything: the house style, one build of Lenzora that serves
# clang-tidy and every test, the whole suite, the tests against a Firebird server, and the
# readers of stored and outside bytes under the sanitizers. Prints how long each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
current=""
started=$(date +%s)
phase() {
  current=$1
  shift
  echo "== $current"
  local start
  start=$(date +%s)
  "$@"
  phases+=("$(printf '%-18s %6d s' "$current" $(($(date +%s) - start)))")
  current=""
}
summary() {
  local status=$?
  echo "== phases"
  local line
  for line in "${phases[@]}"; do echo "  $line"; done
  [ -z "$current" ] || echo "  $current (failed)"
  printf '  %-18s %6d s\n' total $(($(date +%s) - started))
  exit $status
}
trap summary EXIT

tests() {
  (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 300 \
    -E FirebirdServer --no-tests=error)
}

phase packages bash scripts/install-deps.sh
phase format bash scripts/ci-lint.sh format
phase build bash scripts/build.sh
phase clang-tidy bash scripts/ci-lint.sh tidy
phase tests tests
phase server-tests bash scripts/ci-firebird-server.sh
phase sanitizer-build bash scripts/ci-sanitizers.sh build
phase sanitizer-tests bash scripts/ci-sanitizers.sh test
