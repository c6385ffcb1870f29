#!/usr/bin/env bash
# velmora.exe under Wine, in the server role from its settings file and attached through the Win32 calls
# to velmora-sim.exe, read over loopback by the Linux build's `velmora-cli fetch`; then the same program
# stand alone, whose window picture is kept at SCREENSHOT.
#
#   dashboard_serves_linux_fetch.sh WINE VELMORA_EXE WINDOWS_SIM LINUX_CLI SCREENSHOT
#
# Exits 77 (skipped) when the Linux build is not there.
set -uo pipefail
wine=$1 dashboard=$2 windows_sim=$3 linux_cli=$4 screenshot=$5

if [[ ! -x $linux_cli ]]; then
  echo "no Linux velmora-cli at $linux_cli: build the debug preset first"
  exit 77
fi

source "$(dirname "$0")/stand_in.sh"
folder=$(mktemp -d)
dashboard_pid=""
stop_dashboard() {
  [[ -n $dashboard_pid ]] && { kill -KILL "$dashboard_pid" && wait "$dashboard_pid"; } 2>/dev/null
  dashboard_pid=""
}
cleanup() {
  stop_dashboard
  stop_sim
  rm -rf "$folder"
}
trap cleanup EXIT

# A settings file with `entries` (NAME=TEXT ...) under Velmora.
write_settings() {
  local path=$1 entry
  shift
  {
    printf '<?xml version="1.0"?><Configuration><Velmora>'
    for entry in "$@"; do
      printf '<%s>%s</%s>' "${entry%%=*}" "${entry#*=}" "${entry%%=*}"
    done
    printf '</Velmora></Configuration>'
  } >"$path"
}

start_sim "$wine" "$windows_sim"
tell "pause" "set FInCokpit 1" "set FEau 371.45" "set FPneuAvantGauche.FTempMilieu 371.25" \
  "set FRapportVitesse 3" "set FAcceleration 0.25"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$folder/server"
write_settings "$folder/server/Velmora.xml" "Port=$port" Standalone1_Checked=0 Server1_Checked=-1
(cd "$folder/server" && exec "$wine" "$dashboard" --no-splash --settings "$(winepath -w "$folder/server/Velmora.xml")" \
  </dev/null >"$folder/server.out" 2>"$folder/server.err") &
dashboard_pid=$!

# The dashboard listens once its window is up; fetch then keeps asking while it detects the stand-in.
status=1
for _ in $(seq 90); do
  json=$(timeout 60 "$linux_cli" fetch "127.0.0.1:$port" --count 2 --interval 50 2>"$folder/fetch.err")
  status=$?
  ((status == 0)) && break
  grep -q "Impossible connection" "$folder/fetch.err" || break
  kill -0 "$dashboard_pid" 2>/dev/null || break
  sleep 1
done
((status == 0)) || fail "velmora-cli fetch exited $status: $(cat "$folder/fetch.err") $(cat "$folder/server.err")"
lines=$(printf '%s\n' "$json" | wc -l)
((lines == 2)) || fail "fetch printed $lines lines instead of 2: $json"
failures=0
while IFS= read -r record; do
  for member in '"Eau":371.45,' '"PneuAvantGaucheTempMilieu":371.25,' '"RapportVitesse":3,' \
    '"Acceleration":0.25,' '"InCockpit":1,'; do
    [[ $record == *"$member"* ]] || differ "$member is not in $record"
  done
done <<<"$json"
[[ -s $folder/server/protocole.txt ]] || differ "velmora.exe wrote no trace log in its working folder"
stop_dashboard
echo "velmora.exe serving under Wine, fetch on Linux: $failures difference(s)"

# The dashboard stand alone, as a racer sees it: its picture once it shows the stand-in's values.
mkdir -p "$folder/alone" "$(dirname "$screenshot")"
write_settings "$folder/alone/Velmora.xml"
shot=$folder/alone/velmora.png
(cd "$folder/alone" && exec "$wine" "$dashboard" --no-splash --settings "$(winepath -w "$folder/alone/Velmora.xml")" \
  --screenshot "$(winepath -w "$shot")" --screenshot-interval 1 </dev/null >/dev/null 2>&1) &
dashboard_pid=$!
sleep 12
stop_dashboard
if [[ -s $shot ]]; then
  cp "$shot" "$screenshot"
  echo "picture of velmora.exe under Wine: $screenshot"
else
  differ "velmora.exe wrote no picture of its window"
fi
((failures == 0))
