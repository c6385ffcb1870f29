#!/usr/bin/env bash
# The server role of the Windows build, attached through the Win32 calls to velmora-sim.exe, read over
# loopback by the Linux build's `velmora-cli fetch`: the record crosses the two builds byte for byte.
#
#   serve_feeds_linux_fetch.sh WINE WINDOWS_CLI WINDOWS_SIM LINUX_CLI
#
# Exits 77 (skipped) when the Linux build is not there.
set -uo pipefail
wine=$1 windows_cli=$2 windows_sim=$3 linux_cli=$4

if [[ ! -x $linux_cli ]]; then
  echo "no Linux velmora-cli at $linux_cli: build the debug preset first"
  exit 77
fi

source "$(dirname "$0")/stand_in.sh"
folder=$(mktemp -d)
serve_pid=""
cleanup() {
  [[ -n $serve_pid ]] && { kill -KILL "$serve_pid" && wait "$serve_pid"; } 2>/dev/null
  stop_sim
  rm -rf "$folder"
}
trap cleanup EXIT

start_sim "$wine" "$windows_sim"
tell "pause" "set FInCokpit 1" "set FEau 363.5" "set FPneuAvantGauche.FTempMilieu 371.25" \
  "set FRapportVitesse 3" "set FAcceleration 0.25"

"$wine" "$windows_cli" serve --port 0 --bind 127.0.0.1 --trace-log "$(winepath -w "$folder/protocole.txt")" </dev/null \
  >"$folder/serve.out" 2>"$folder/serve.err" &
serve_pid=$!
port=$(listening_port "$folder/serve.out" "$serve_pid") || fail "velmora-cli.exe serve: $(cat "$folder/serve.err")"
echo "velmora-cli.exe serve listens on port $port"

# fetch keeps asking while the server detects the stand-in (once a second).
json=$(timeout 60 "$linux_cli" fetch "127.0.0.1:$port" --count 2 --interval 50 2>"$folder/fetch.err")
status=$?
((status == 0)) || fail "velmora-cli fetch exited $status: $(cat "$folder/fetch.err")"
lines=$(printf '%s\n' "$json" | wc -l)
((lines == 2)) || fail "fetch printed $lines lines instead of 2: $json"
failures=0
while IFS= read -r record; do
  for member in '"Eau":363.5,' '"PneuAvantGaucheTempMilieu":371.25,' '"RapportVitesse":3,' \
    '"Acceleration":0.25,' '"InCockpit":1,'; do
    [[ $record == *"$member"* ]] || differ "$member is not in $record"
  done
done <<<"$json"
grep -q "attached" "$folder/serve.err" || differ "velmora-cli.exe serve logged no attachment: $(cat "$folder/serve.err")"
echo "serve under Wine, fetch on Linux: $failures difference(s)"
((failures == 0))
