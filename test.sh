#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: in a normal build, the
# same build again under a German locale, once with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=${KORV_JOBS:-$(nproc)}

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
}

echo "== normal build =="
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== normal build under a German locale =="
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
echo "== AddressSanitizer and UndefinedBehaviorSanitizer build =="
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON -DKORV_BUILD_BENCH=OFF
echo "== fuzz targets, ${KORV_FUZZ_SECONDS:-15} s each =="
bash scripts/fuzz.sh "${KORV_FUZZ_SECONDS:-15}"
