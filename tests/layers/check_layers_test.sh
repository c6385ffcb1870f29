#!/usr/bin/env bash
# The layer check against copies of the tree with one wrong thing planted in each: it must fail, naming
# the file and the arrow; the untouched copy must pass.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# CASE: what to plant (a shell command run in the copy) | the exit status | a line the check must print.
cases=(
  "true|0|all allowed, no cycle"
  "sed -i '1i #include \"app/main_window.h\"' src/model/values/units.cpp|1|src/model/values/units.cpp:1 includes \"app/main_window.h\": model -> app is not an allowed arrow"
  "sed -i '1i #include \"app/main_window.h\"' src/update/version_check.cpp|1|src/update/version_check.cpp:1 includes \"app/main_window.h\": update -> app is not an allowed arrow"
  "sed -i '1i #include \"game/game.h\"' src/platform/exe_name.cpp|1|src/platform/exe_name.cpp:1 includes \"game/game.h\": platform -> model is not an allowed arrow"
  "sed -i 's/^net -> model$/net -> model\nmodel -> net/' docs/architecture.md|1|docs/architecture.md: the allowed arrows make a cycle: model -> net -> model"
  "sed -i 's/^net -> model$/net -> model\nmodel -> net/' docs/architecture.md && sed -i '1i #include \"net/protocol.h\"' src/model/game/game.cpp|1|the includes make a cycle among the rooms: model -> net -> model (src/model/game/game.cpp:1, "
  "echo 'target_sources(velmora_net PRIVATE \${PROJECT_SOURCE_DIR}/src/model/roles/network.cpp)' >>src/net/CMakeLists.txt|1|src/net/CMakeLists.txt names \${PROJECT_SOURCE_DIR}/src/model/roles/network.cpp, a file of another folder"
  "echo 'add_library(velmora_web_extra STATIC ../net/protocol.cpp)' >>src/web/CMakeLists.txt|1|src/web/CMakeLists.txt names ../net/protocol.cpp, a file of another folder (src/net/protocol.cpp)"
  "mkdir src/extra && touch src/extra/extra.h|1|src/extra has no CMakeLists.txt of its own"
  "sed -i 's/^web -> net$/web -> nowhere/' docs/architecture.md|1|the arrow web -> nowhere names nowhere, which is no folder under src/ and no program"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r plant expected_status expected_line <<<"$entry"
  copy=$work/tree
  rm -rf "$copy"
  mkdir -p "$copy/docs" "$copy/scripts"
  cp -r "$root/src" "$root/cli" "$root/sim" "$root/tools" "$root/bench" "$copy/"
  cp "$root/docs/architecture.md" "$copy/docs/"
  (cd "$copy" && eval "$plant") || { echo "cannot plant: $plant"; failures=$((failures + 1)); continue; }
  output=$(bash "$root/scripts/check_layers.sh" "$copy" 2>&1)
  status=$?
  if [[ $status != "$expected_status" ]] || ! grep -qF -- "$expected_line" <<<"$output"; then
    echo "FAILED after: $plant"
    echo "  expected status $expected_status and: $expected_line"
    echo "  got status $status and:"
    sed 's/^/    /' <<<"$output"
    failures=$((failures + 1))
  fi
done
((failures == 0)) && echo "all ${#cases[@]} cases as expected"
exit $((failures > 0))
