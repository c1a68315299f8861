#!/usr/bin/env bash
# Builds the test files of the readers of stored and outside bytes once more with
# AddressSanitizer and UndefinedBehaviorSanitizer into ./build-sanitizers and runs those readers'
# cases there: a memory fault, a leak of our own or undefined behaviour fails the run. Of the
# suites only the files that hold the readers' suites are compiled (LENZORA_TEST_SUITES), the
# program's library whole. Unoptimised and without the windows (LENZORA_GUI=OFF; no suite here
# needs one), to keep the build short on small CI machines. The cases run in two batch processes
# per suite executable (a process start under the sanitizers costs more than most cases).
#   scripts/ci-sanitizers.sh [build|test]  only the one step (both without an argument)
#   LENZORA_SANITIZER_FILTER   GoogleTest filter of the cases to run in place of the readers'
set -euo pipefail
cd "$(dirname "$0")/.."
# The suites of the readers: archives, buffered, component and value streams, settings files,
# Windows-1252 and Base64 texts, money and dates read from text, set-up's command line and
# answers, the query layer's conversions of stored values, rights, guide layouts and prices,
# exchange records, report templates, expressions, pictures and samples
# (scripts/sanitizers/readers.txt names their test suites).
suites=$(grep -v '^#' scripts/sanitizers/readers.txt | awk 'NF { printf "%s%s", sep, $1; sep = ";" }')
# Each suite of readers.txt, also as the suite of parameterised instantiations (Prefix/Suite).
filter="${LENZORA_SANITIZER_FILTER:-$(grep -v '^#' scripts/sanitizers/readers.txt |
  awk 'NF { printf "%s%s.*:*/%s.*", sep, $1, $1; sep = ":" }')}"
step="${1:-all}"
flags="-O0 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined"
if [ "$step" != test ]; then
  LENZORA_BUILD_DIR=build-sanitizers LENZORA_BUILD_TYPE=Sanitize \
    LENZORA_BUILD_TARGETS=lenzora_selected_tests \
    bash scripts/build.sh -DLENZORA_GUI=OFF -DLENZORA_TEST_SUITES="$suites" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DLENZORA_TEST_BATCHES=2 -DLENZORA_TEST_BATCH_FILTER="$filter" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
fi
[ "$step" != build ] || exit 0

supp="$PWD/scripts/sanitizers"
export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: the leak checker of gcc 12 follows the dynamic TLS blocks it saw
# handed out and, depending on the process's layout, reads a stale one at exit and crashes
# before it has checked anything.
export ASAN_OPTIONS="detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
cd build-sanitizers
# The batches of the suite executables built here. LeakSanitizer's own tracer can crash at exit
# while an engine thread ends, after the cases passed: only tests whose own output shows exactly
# that run once more, by name; any other failure fails the run.
exec python3 ../scripts/sanitizer-rerun.py --output-on-failure -j "$(nproc)" --timeout 600 -L '^batch$' \
  -R '\.batch-' --no-tests=error
