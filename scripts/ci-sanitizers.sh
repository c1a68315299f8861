#!/usr/bin/env bash
# Builds the suites of every reader of stored or outside bytes (archives, component and
# value streams, rights and prices, settings files, report templates, expressions and samples,
# queries, list views) once more with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-sanitizers and runs them there: a memory fault, a leak of our own or undefined
# behaviour fails the run. Unoptimised, to keep the build short on small CI machines.
#   LENZORA_SANITIZER_TARGETS  test executables in place of the default selection
set -euo pipefail
cd "$(dirname "$0")/.."
targets="${LENZORA_SANITIZER_TARGETS:-ContainersTests PlatformRtlTests PlatformPersistenceTests \
PlatformWidgetsTests ReportTests CoreTests ModelsFoundationTests VerwaltungModelTests \
AusbildungModelTests StammdatenModelTests GuiCustomsTests TemplateSamplesTests}"
flags="-O0 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined"
LENZORA_BUILD_DIR=build-sanitizers LENZORA_BUILD_TYPE=Sanitize LENZORA_BUILD_TARGETS="$targets" \
  bash scripts/build.sh -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON

supp="$PWD/scripts/sanitizers"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
cd build-sanitizers
# The suites not built here stand in ctest as <target>_NOT_BUILT.
if ! ctest --output-on-failure -j "$(nproc)" --timeout 600 -E '_NOT_BUILT$' | tee ctest-sanitizers.log; then
  # LeakSanitizer's own tracer can crash at exit while an engine thread ends; only then do the
  # failed suites run once more, and a real fault fails again.
  grep -q "LeakSanitizer has encountered a fatal error" ctest-sanitizers.log || exit 1
  echo "LeakSanitizer's tracer failed; the failed tests run once more"
  ctest --output-on-failure --rerun-failed --timeout 600
fi
