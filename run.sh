#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in a working
# folder (the first argument, by default ~/Korvindal), created when missing.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: ./run.sh [WORKING_FOLDER]

Installs what is missing, builds Korvindal 2000 and starts it in
WORKING_FOLDER (by default ~/Korvindal), which is created when missing.
The program keeps its tables and its settings file there.

  -h, --help   show this help and do nothing else
EOF
}
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  -*) echo "run.sh: unknown option: $1" >&2; usage >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then
  echo "run.sh: one working folder at most" >&2; usage >&2; exit 2
fi

cd "$(dirname "$0")"
source_dir=$(pwd)
bash scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORV_BUILD_TESTS=OFF -DKORV_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

work_dir=${1:-$HOME/Korvindal}
mkdir -p "$work_dir"
# The shipped read-only tables go into the folder once; existing ones stay.
if [ -x build/release/data/make_shipped_tables ]; then
  build/release/data/make_shipped_tables "$source_dir/data" "$work_dir"
fi
# So does the text of the download page.
if [ ! -e "$work_dir/info.txt" ]; then
  cp "$source_dir/data/info.txt" "$work_dir/info.txt"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Korvindal 2000 needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  echo "Start it from a desktop session, or under Xvfb: xvfb-run ./run.sh" >&2
  exit 1
fi
cd "$work_dir"
exec "$source_dir/build/release/src/app/korvindal"
