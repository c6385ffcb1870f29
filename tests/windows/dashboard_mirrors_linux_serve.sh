#!/usr/bin/env bash
# The Windows dashboard under Wine in the client role, mirroring the Linux build's `velmora-cli serve`
# attached to the Linux stand-in: the window test that reads the client's widgets runs once the server
# listens, and learns its port from VELMORA_MIRROR_PORT.
#
#   dashboard_mirrors_linux_serve.sh WINE WINDOW_TESTS_EXE LINUX_CLI LINUX_SIM
#
# Exits 77 (skipped) when the Linux build is not there.
set -uo pipefail
wine=$1 tests=$2 linux_cli=$3 linux_sim=$4

for program in "$linux_cli" "$linux_sim"; do
  if [[ ! -x $program ]]; then
    echo "no Linux program at $program: build the debug preset first"
    exit 77
  fi
done

source "$(dirname "$0")/stand_in.sh"
folder=$(mktemp -d)
serve_pid=""
cleanup() {
  [[ -n $serve_pid ]] && { kill -TERM "$serve_pid" && wait "$serve_pid"; } 2>/dev/null
  stop_sim
  rm -rf "$folder"
}
trap cleanup EXIT

start_sim "$linux_sim"
tell "pause" "set FInCokpit 1" "set FEau 371.45" "set FPneuAvantGauche.FTempMilieu 371.25" "set FRapportVitesse 3"

"$linux_cli" serve --port 0 --bind 127.0.0.1 --trace-log "$folder/protocole.txt" </dev/null \
  >"$folder/serve.out" 2>"$folder/serve.err" &
serve_pid=$!
port=$(listening_port "$folder/serve.out" "$serve_pid") || fail "velmora-cli serve: $(cat "$folder/serve.err")"
echo "velmora-cli serve listens on port $port"

VELMORA_MIRROR_PORT=$port "$wine" "$tests" --gtest_filter='WindowsDashboardTest.TheClientMirrorsALinuxServer' \
  --gtest_also_run_disabled_tests </dev/null 2>&1 | tr -d '\r' | tee "$folder/tests.log"
status=${PIPESTATUS[0]}
grep -q '^\[  PASSED  \] 1 test' "$folder/tests.log" || fail "the client window test did not pass (status $status)"
