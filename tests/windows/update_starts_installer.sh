#!/usr/bin/env bash
# The Windows update check under Wine against a release folder made by scripts/release.sh and served over
# HTTP on loopback: it downloads the NSIS installer, verifies it against the signed version history and
# starts it, and the installer is seen running.
#
#   update_starts_installer.sh WINE WINDOW_TESTS_EXE LINUX_SIGN SOURCE_DIR
#
# Exits 77 (skipped) when the Linux build's velmora-sign is not there.
set -uo pipefail
wine=$1 tests=$2 sign=$3 source=$4

if [[ ! -x $sign ]]; then
  echo "no Linux velmora-sign at $sign: build the debug preset first"
  exit 77
fi

folder=$(mktemp -d)
server_pid=""
cleanup() {
  [[ -n $server_pid ]] && { kill -TERM "$server_pid" && wait "$server_pid"; } 2>/dev/null
  # The installer may still be waiting: it goes with the rest of its Wine processes below.
  pkill -KILL -f 'VelmoraLast\.exe' 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# An installer that notes its start and its command line, then stays as a real one waits for its user: long
# enough to be seen running after the test program ends, however slow Wine is (the cleanup ends it).
marker=$folder/installer-started.txt
mkdir -p "$folder/packages" "$folder/site"
cat >"$folder/installer.nsi" <<'NSI'
Target amd64-unicode
RequestExecutionLevel user
SilentInstall silent
OutFile "${OUTFILE}"
Section
  FileOpen $0 "${MARKER}" w
  FileWrite $0 "started $CMDLINE"
  FileClose $0
  Sleep 120000
SectionEnd
NSI
makensis -V2 -DOUTFILE="$folder/packages/VelmoraSetup-9.0.0.0.exe" -DMARKER="$(winepath -w "$marker")" \
  "$folder/installer.nsi" || fail "makensis could not make the test installer"

"$sign" keygen "$folder/release.key" >/dev/null || fail "velmora-sign keygen failed"
public_key=$("$sign" public-key "$folder/release.key") || fail "velmora-sign public-key failed"
printf '# Changelog\n\n## 9.0.0.0 (2026-12-11)\n\n- A release made by the test.\n' >"$folder/CHANGELOG.md"
VELMORA_SIGN=$sign VELMORA_RELEASE_KEY_FILE=$folder/release.key VELMORA_CHANGELOG=$folder/CHANGELOG.md \
  bash "$source/scripts/release.sh" --packages "$folder/packages" 9.0.0.0 "$folder/site" >"$folder/release.log" 2>&1 ||
  fail "scripts/release.sh failed: $(cat "$folder/release.log")"

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$folder/site" >"$folder/http.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q "port [0-9]" "$folder/http.out" 2>/dev/null && break
  sleep 0.1
done
[[ $(cat "$folder/http.out") =~ port\ ([0-9]+) ]] || fail "the HTTP server did not start: $(cat "$folder/http.out")"
url="http://127.0.0.1:${BASH_REMATCH[1]}/"
echo "release folder served at $url"

VELMORA_TEST_UPDATE_URL=$url VELMORA_TEST_RELEASE_KEY=$public_key VELMORA_TEST_INSTALLER_MARKER=$(winepath -w "$marker") \
  "$wine" "$tests" --gtest_filter='WindowsDashboardTest.TheUpdateCheckStartsTheInstallerItDownloadedAndVerified' \
  </dev/null >"$folder/tests.raw" 2>&1
# Into a file, not a pipe: the installer inherits the test program's output, and a pipe's reader would
# wait for the installer to end.
tr -d '\r' <"$folder/tests.raw" | tee "$folder/tests.log"
grep -q '^\[  PASSED  \] 1 test' "$folder/tests.log" || fail "the update check's window test did not pass"
pgrep -f 'VelmoraLast\.exe' >/dev/null || fail "the installer is not running"
echo "the downloaded installer runs: $(cat "$marker")"
