#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a given time.
#
#   scripts/fuzz.sh [seconds-per-target] [target ...]
#
# Targets: filter pictures settings addresses csv textfile dbase (default all),
# KORV_JOBS of them at once. Each starts from its seeds in fuzz/corpus/<target>
# and keeps what it learns in build/fuzz/corpus/<target>. An input that
# crashes, hangs or breaks a property is saved in build/fuzz/findings and the
# script fails; replay it with build/fuzz/fuzz/fuzz_<target> <file>.
# Without clang there is nothing to build and the script says so.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(filter pictures settings addresses csv textfile dbase)
jobs=${KORV_JOBS:-$(nproc)}

cxx=$(command -v clang++ || command -v clang++-14 || true)
cc=$(command -v clang || command -v clang-14 || true)
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "fuzz.sh: clang is not installed (scripts/install-deps.sh installs it); no fuzzing"
  exit 0
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_SANITIZE=ON -DKORV_FUZZ=ON \
  -DKORV_BUILD_TESTS=OFF -DKORV_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target korv_fuzzers

# Every input becomes a file for the readers: in memory where possible, in a
# folder removed afterwards even when a target crashed.
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_base/korv-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export KORV_FUZZ_SCRATCH=$scratch
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1

mkdir -p build/fuzz/findings build/fuzz/logs
run_target() {
  local target=$1
  local corpus=build/fuzz/corpus/$target log=build/fuzz/logs/$target.log
  local dictionary=()
  [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
  mkdir -p "$corpus"
  if "build/fuzz/fuzz/fuzz_$target" "${dictionary[@]}" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="build/fuzz/findings/$target-" \
       "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz_$target: $(grep -o 'Done [0-9]* runs' "$log" | tail -n 1) in $seconds s, nothing found"
    echo ok >"build/fuzz/logs/$target.result"
  else
    echo "fuzz_$target FAILED (full log: $log):"
    grep -v '^#[0-9]' "$log" | tail -n 40
    echo failed >"build/fuzz/logs/$target.result"
  fi
}

for target in "${targets[@]}"; do
  [ -x "build/fuzz/fuzz/fuzz_$target" ] || { echo "fuzz.sh: no target \"$target\""; exit 2; }
  rm -f "build/fuzz/logs/$target.result"
  run_target "$target" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait

status=0
for target in "${targets[@]}"; do
  [ "$(cat "build/fuzz/logs/$target.result" 2>/dev/null)" = ok ] || status=1
done
exit $status
