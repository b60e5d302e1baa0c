#!/usr/bin/env bash
# Runs a test program on a real X display with a window manager: a private
# Xvfb display and jwm on it, both ended afterwards. The window manager moves,
# frames and activates windows in its own time, which the offscreen platform
# of the other tests does not.
#   under_window_manager.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

for tool in Xvfb jwm xprop; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor.
# Several of these tests start at once: one may name a display another takes
# first, so a display that takes no connections is given up for a new one.
start_display() {
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
  # The display takes connections a moment after it has named itself.
  for _ in $(seq 100); do
    xprop -root >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
started=""
for _ in 1 2 3; do
  start_display && { started=yes; break; }
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
done
[ -n "$started" ] || { echo "no display took connections" >&2; cat "$work/xvfb.log" >&2; exit 1; }

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# The window manager is up once it announces itself on the root window; on a
# busy machine it may give up early, so it gets a second and third chance.
for _ in 1 2 3; do
  HOME="$work" jwm >>"$work/jwm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    wm_running && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  wm_running && break
done
wm_running || { echo "the window manager did not start" >&2; cat "$work/jwm.log" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
# Nothing shared with another run beside this one: its own runtime folder too.
export XDG_RUNTIME_DIR="$work"
"$@"
