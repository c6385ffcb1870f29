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

folder=$(mktemp -d)
sim_pid="" serve_pid=""
cleanup() {
  [[ -n $serve_pid ]] && { kill -TERM "$serve_pid" && wait "$serve_pid"; } 2>/dev/null
  if [[ -n $sim_pid ]]; then
    exec {SIM[1]}>&-
    for _ in $(seq 50); do
      kill -0 "$sim_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$sim_pid" 2>/dev/null
  fi
  wait 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

read_line() {
  local fd=$1 seconds=$2 line
  read -r -t "$seconds" line <&"$fd" || return 1
  printf '%s' "${line%$'\r'}"
}

coproc SIM { "$linux_sim" 2>/dev/null; }
sim_pid=$SIM_PID
ready=$(read_line "${SIM[0]}" 30) || fail "velmora-sim did not start"
[[ $ready == ready\ pid=* ]] || fail "velmora-sim said \"$ready\" instead of ready"
for command in "pause" "set FInCokpit 1" "set FEau 371.45" "set FPneuAvantGauche.FTempMilieu 371.25" \
  "set FRapportVitesse 3"; do
  echo "$command" >&"${SIM[1]}"
  reply=$(read_line "${SIM[0]}" 10) || fail "velmora-sim did not answer \"$command\""
  [[ $reply == ok ]] || fail "velmora-sim answered \"$reply\" to \"$command\""
done

"$linux_cli" serve --port 0 --bind 127.0.0.1 --trace-log "$folder/protocole.txt" </dev/null \
  >"$folder/serve.out" 2>"$folder/serve.err" &
serve_pid=$!
for _ in $(seq 300); do
  [[ -s $folder/serve.out ]] && break
  kill -0 "$serve_pid" 2>/dev/null || break
  sleep 0.1
done
listening=$(head -n 1 "$folder/serve.out")
[[ $listening =~ ^listening\ on\ port\ ([0-9]+)$ ]] || fail "velmora-cli serve said \"$listening\": $(cat "$folder/serve.err")"
port=${BASH_REMATCH[1]}
echo "velmora-cli serve listens on port $port"

VELMORA_MIRROR_PORT=$port "$wine" "$tests" --gtest_filter='WindowsDashboardTest.TheClientMirrorsALinuxServer' \
  --gtest_also_run_disabled_tests </dev/null 2>&1 | tr -d '\r' | tee "$folder/tests.log"
status=${PIPESTATUS[0]}
grep -q '^\[  PASSED  \] 1 test' "$folder/tests.log" || fail "the client window test did not pass (status $status)"
