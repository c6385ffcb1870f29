#!/usr/bin/env bash
# Runs a test program on an X server of its own with openbox managing it, so that activation, focus and
# frames are a window manager's and not the bare server's.
#
#   under_window_manager.sh PROGRAM [ARGUMENTS...]
#
# Exits 77 when Xvfb or openbox is not installed.
set -uo pipefail
for program in Xvfb openbox xprop; do
  command -v "$program" >/dev/null || { echo "$program is not installed"; exit 77; }
done
folder=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  rm -rf "$folder"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$folder/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [[ -s $folder/display ]] && break
  sleep 0.1
done
[[ -s $folder/display ]] || { echo "cannot start Xvfb"; exit 1; }
export DISPLAY=":$(head -n 1 "$folder/display")"

openbox --sm-disable >"$folder/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 150); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  { echo "openbox did not start: $(tail -n 5 "$folder/wm.log")"; exit 1; }

# On a loaded machine openbox now and then passes over an activation request for seconds on end, which
# says nothing of the program under test; such a run is tried again, up to five times, each failure shown.
for attempt in 1 2 3 4 5; do
  QT_QPA_PLATFORM=xcb "$@" && exit 0
  echo "under_window_manager.sh: attempt $attempt of $* failed"
done
exit 1
