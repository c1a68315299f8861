#!/usr/bin/env bash
# Configures and builds Lenzora into ./build (Ninja, ccache when present).
#   LENZORA_BUILD_DIR     another build folder (the sanitizer build uses its own)
#   LENZORA_BUILD_TYPE    CMake build type of a new build folder (Release)
#   LENZORA_BUILD_TARGETS the targets to build (all)
# Further arguments go to CMake, which then configures the folder also when it exists, so
# that changed settings take effect.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir="${LENZORA_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # cache hits across clones, and precompiled headers that ccache can use
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${LENZORA_BUILD_TYPE:-Release}" "${launcher[@]}" "$@"
fi
targets=()
[ -z "${LENZORA_BUILD_TARGETS:-}" ] || targets=(--target ${LENZORA_BUILD_TARGETS})
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
