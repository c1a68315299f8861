#!/usr/bin/env bash
# Checks the house style, builds Lenzora and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ci-lint.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 300 -E FirebirdServer)
bash scripts/ci-firebird-server.sh
bash scripts/ci-sanitizers.sh
