#!/usr/bin/env bash
# The long run of the multi-station test: station processes, each with runtime
# threads of its own, change the same salutations through the list, the form
# and the update function, and the stored values are checked against every
# change a station saw acknowledged. Prints the counts, the lost updates and
# the conflicts by code; answers 0 when nothing was lost.
#
#   scripts/multistation.sh                         # 8 processes x 2 threads, 60 s
#   scripts/multistation.sh --processes 4 --seconds 300 --records 3
#   scripts/multistation.sh --long-commits 0         # without the long commits of another station
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: $0 [--processes N] [--threads N] [--seconds S] [--records N] [--dir FOLDER] [--long-commits MS]"
  exit 0
fi
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "${KORV_JOBS:-3}" --target korv_multistation
export QT_QPA_PLATFORM=offscreen
exec build/test/tests/korv_multistation --processes 8 --threads 2 --seconds 60 --records 6 "$@"
