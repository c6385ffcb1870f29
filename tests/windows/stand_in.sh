# Sourced by the scripts that drive a stand-in (velmora-sim, under Wine or not) through its input and
# output, and read a server's "listening on port N" line. They set `failures` and `folder` themselves.

sim_pid=""
sim_name=velmora-sim

fail() {
  echo "FAILED: $*"
  exit 1
}

differ() {
  echo "DIFFER: $*"
  failures=$((failures + 1))
}

# Reads one line from the stand-in within a time limit, without Windows' CR.
read_line() {
  local seconds=$1 line
  read -r -t "$seconds" line <&"${SIM[0]}" || return 1
  printf '%s' "${line%$'\r'}"
}

# start_sim COMMAND [ARG...]: the stand-in, once it said it is ready (a program under Wine may take a while).
start_sim() {
  sim_name=$(basename "$1")
  [[ $sim_name == wine || $sim_name == wine64 ]] && sim_name=$(basename "$2")
  coproc SIM { "$@" 2>/dev/null; }
  sim_pid=$SIM_PID
  local ready
  ready=$(read_line 60) || fail "$sim_name did not start"
  [[ $ready == ready\ pid=* ]] || fail "$sim_name said \"$ready\" instead of ready"
}

ask() {
  local reply
  echo "$1" >&"${SIM[1]}"
  reply=$(read_line 10) || fail "$sim_name did not answer \"$1\""
  printf '%s' "$reply"
}

tell() {
  local command reply
  for command in "$@"; do
    reply=$(ask "$command")
    [[ $reply == ok ]] || fail "$sim_name answered \"$reply\" to \"$command\""
  done
}

# The stand-in ends at the end of its input and takes its window with it; a killed Wine process can leave
# its window behind for a while, where the next check would find it.
stop_sim() {
  [[ -n $sim_pid ]] || return 0
  exec {SIM[1]}>&-
  for _ in $(seq 100); do
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  sim_pid=""
}

# listening_port OUT PID: the port a server of ours names in the first line of OUT, once it wrote it
# (within 60 s, or until PID ends); status 1, with what it said on standard error, when it says anything else.
listening_port() {
  local out=$1 pid=$2 line
  for _ in $(seq 600); do
    [[ -s $out ]] && (($(wc -l <"$out") >= 1)) && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  line=$(head -n 1 "$out" | tr -d '\r')
  if ! [[ $line =~ ^listening\ on\ port\ ([0-9]+)$ ]]; then
    echo "the server said \"$line\"" >&2
    return 1
  fi
  printf '%s' "${BASH_REMATCH[1]}"
}
