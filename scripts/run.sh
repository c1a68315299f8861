#!/usr/bin/env bash
# Builds Lenzora, prepares its data folder and database, and starts it. Builds only the
# programs (the test suites are built by scripts/test.sh); LENZORA_BUILD_TARGETS overrides.
set -euo pipefail
cd "$(dirname "$0")/.."
LENZORA_BUILD_TARGETS="${LENZORA_BUILD_TARGETS:-lenzora lenzora-setup lenzora-exportserver}" \
  bash scripts/build.sh
./build/lenzora-setup
exec ./build/lenzora "$@"
