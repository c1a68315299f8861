#!/usr/bin/env bash
# Builds Lenzora, prepares its data folder and database, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./build/lenzora-setup
exec ./build/lenzora "$@"
