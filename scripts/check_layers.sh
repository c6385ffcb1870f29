#!/usr/bin/env bash
# The layer check: every quoted #include under src/, cli/, sim/, tools/ and bench/ is an arrow from the
# room (folder) of the including file to the room of the included one. An arrow that docs/architecture.md
# does not list, a cycle among the rooms, a folder under src/ without its own CMakeLists.txt, and a
# CMakeLists.txt that names a file of another folder fail the check, each named with its file.
#
# Usage: scripts/check_layers.sh [--arrows] [TREE]
#   TREE      the source tree to check (default: the one holding this script)
#   --arrows  print the arrows the includes make, one "FROM -> TO" a line, instead of checking them
# Exit status: 0 when all is well, 1 when something is wrong, 2 when the tree or its list is missing.
set -uo pipefail

print_arrows=
if [[ ${1:-} == --arrows ]]; then
  print_arrows=1
  shift
fi
tree=${1:-$(dirname "$0")/..}
exec python3 - "$tree" "$print_arrows" <<'EOF'
import os
import re
import sys

tree, print_arrows = sys.argv[1], sys.argv[2] == "1"
LIST = "docs/architecture.md"
# The programs' folders are rooms of their own, beside src/'s folders.
PROGRAM_ROOMS = ("cli", "sim", "tools", "bench")
# Where a quoted include is looked for after the including file's own folder, in the compilers' order.
INCLUDE_ROOTS = ("src", "src/model")
SOURCE = re.compile(r"\.(cpp|cc|c|h|hpp|in)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CMAKE_FILE = re.compile(r'[^\s()"]+\.(?:cpp|cc|c|h|hpp|in|rc)\b')

if not os.path.isdir(tree):
    sys.exit(f"check_layers: no such tree: {tree}")
os.chdir(tree)
if not os.path.isfile(LIST):
    print(f"check_layers: {tree} has no {LIST}, which lists the allowed arrows", file=sys.stderr)
    sys.exit(2)

problems = []


def fail(text):
    problems.append(text)
    print(f"check_layers: {text}", file=sys.stderr)


def room_of(path):
    parts = path.split("/")
    if parts[0] == "src":
        return parts[1] if len(parts) > 2 else None
    return parts[0] if len(parts) > 1 and parts[0] in PROGRAM_ROOMS else None


def rooms():
    found = {name for name in os.listdir("src") if os.path.isdir(os.path.join("src", name))}
    return found | {name for name in PROGRAM_ROOMS if os.path.isdir(name)}


def find_cycle(arrows):
    """One cycle of the graph as a list of rooms, or None."""
    graph = {}
    for source, target in arrows:
        graph.setdefault(source, set()).add(target)
    state = {}
    path = []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        state[node] = "done"
        path.pop()
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


# The allowed arrows: the lines "FROM -> TO" of the ```arrows block.
allowed = set()
known = rooms()
with open(LIST, encoding="utf-8") as text:
    block = re.search(r"^```arrows[ \t]*\n(.*?)^```", text.read(), re.M | re.S)
if not block:
    print(f"check_layers: {LIST} has no ```arrows block", file=sys.stderr)
    sys.exit(2)
for line in block.group(1).splitlines():
    line = line.split("#", 1)[0].strip()
    if not line:
        continue
    match = re.fullmatch(r"(\S+)\s*->\s*(\S+)", line)
    if not match:
        fail(f'{LIST}: an arrow is written "FROM -> TO": {line}')
        continue
    for room in match.groups():
        if room not in known:
            fail(f"{LIST}: the arrow {line} names {room}, which is no folder under src/ and no program")
    allowed.add(match.groups())
cycle = find_cycle(allowed)
if cycle:
    fail(f"{LIST}: the allowed arrows make a cycle: {' -> '.join(cycle)}")

# Every folder under src/ is one target with its own CMakeLists.txt, which names no file of another folder.
cmake_files = []
for name in sorted(os.listdir("src")):
    if os.path.isdir(os.path.join("src", name)):
        if os.path.isfile(f"src/{name}/CMakeLists.txt"):
            cmake_files.append(f"src/{name}/CMakeLists.txt")
        else:
            fail(f"src/{name} has no CMakeLists.txt of its own")
for room in PROGRAM_ROOMS:
    for folder, _, files in os.walk(room):
        if "CMakeLists.txt" in files:
            cmake_files.append(f"{folder}/CMakeLists.txt")
for cmake_file in cmake_files:
    folder = "src/" + room_of(cmake_file) if cmake_file.startswith("src/") else room_of(cmake_file)
    here = os.path.dirname(cmake_file)
    with open(cmake_file, encoding="utf-8") as text:
        body = "\n".join(line.split("#", 1)[0] for line in text)
    for token in sorted(set(CMAKE_FILE.findall(body))):
        # Generated files live in the build tree, which belongs to no room.
        if "BINARY_DIR" in token:
            continue
        path = token.replace("${PROJECT_SOURCE_DIR}", ".").replace("${CMAKE_SOURCE_DIR}", ".")
        path = path.replace("${CMAKE_CURRENT_SOURCE_DIR}", here)
        if "${" in path:
            continue
        if not path.startswith("./"):
            path = os.path.join(here, path)
        path = os.path.normpath(path)
        if not (path + "/").startswith(folder + "/"):
            fail(f"{cmake_file} names {token}, a file of another folder ({path})")

# The arrows the includes make.
found = {}
for top in ("src",) + PROGRAM_ROOMS:
    for folder, _, files in os.walk(top):
        for name in sorted(files):
            if not SOURCE.search(name):
                continue
            path = os.path.join(folder, name)
            source = room_of(path)
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    target = None
                    for base in (folder,) + INCLUDE_ROOTS:
                        candidate = os.path.normpath(os.path.join(base, included))
                        if os.path.isfile(candidate):
                            target = candidate
                            break
                    # Not in the tree: a generated file, which belongs to the room that makes it.
                    if target is None:
                        continue
                    destination = room_of(target)
                    if source is None or destination is None or source == destination:
                        continue
                    arrow = (source, destination)
                    found.setdefault(arrow, f"{path}:{number}")
                    if not print_arrows and arrow not in allowed:
                        fail(f'{path}:{number} includes "{included}": {source} -> {destination} is not '
                             f"an allowed arrow ({LIST})")

if print_arrows:
    for source, destination in sorted(found):
        print(f"{source} -> {destination}")
    sys.exit(0)
# With the allowed arrows acyclic the includes can make no cycle; this names one should the list allow it.
cycle = find_cycle(found)
if cycle:
    steps = ", ".join(found[(a, b)] for a, b in zip(cycle, cycle[1:]))
    fail(f"the includes make a cycle among the rooms: {' -> '.join(cycle)} ({steps})")

if problems:
    print(f"check_layers: {len(problems)} problem(s); the rooms and their allowed arrows are in {LIST}",
          file=sys.stderr)
    sys.exit(1)
print(f"check_layers: {len(found)} arrows between rooms, all allowed, no cycle")
EOF
