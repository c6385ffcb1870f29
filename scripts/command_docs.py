#!/usr/bin/env python3
"""The command reference, docs/commands.md, written from the built programs' own --help.

    python3 scripts/command_docs.py write BUILD     rewrite docs/commands.md from BUILD's programs
    python3 scripts/command_docs.py check BUILD     fail when docs/commands.md is not what BUILD prints,
                                                    when a command shown in README.md or docs/ is not one
                                                    the programs take, or when the README's table of
                                                    simulators is not what the address tables accept

BUILD is a build folder (build/debug), or the three programs' paths: VELMORA VELMORA-CLI VELMORA-SIM.
`cmake --build --preset debug --target command_docs` writes the reference; the check is the ctest test
docs_commands. The options are documented in one place, the programs' --help, and everything else links
to the reference, so the two cannot drift apart.
"""

import difflib
import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
REFERENCE = ROOT / "docs" / "commands.md"
# The stand-in is installed off the PATH; the texts call it by its installed path or its name.
SIM_PATHS = ("/usr/libexec/velmora/demo/velmora-sim", "PREFIX/libexec/velmora/demo/velmora-sim")


class Programs:
    """The built programs, and what each prints for --help (asked once)."""

    def __init__(self, places):
        if len(places) == 1:
            build = Path(places[0])
            places = [build / "src" / "app" / "velmora", build / "cli" / "velmora-cli", build / "sim" / "velmora-sim"]
        self.paths = dict(zip(("velmora", "velmora-cli", "velmora-sim"), map(Path, places)))
        for name, path in self.paths.items():
            if not os.access(path, os.X_OK):
                sys.exit(f"command_docs: {name} is not built: {path}")
        self._help = {}

    def help(self, program, *command):
        key = (program, *command)
        if key not in self._help:
            # No display: the texts must be the same wherever they are made, and need none.
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            run = subprocess.run([str(self.paths[program]), *command, "--help"], env=env, capture_output=True,
                                 text=True, timeout=60, stdin=subprocess.DEVNULL)
            if run.returncode != 0:
                sys.exit(f"command_docs: {program} {' '.join(command)} --help exited {run.returncode}: {run.stderr}")
            self._help[key] = run.stdout.rstrip("\n")
        return self._help[key]

    def cli_commands(self):
        """The commands velmora-cli lists under "Commands:", in its order."""
        names, listing = [], False
        for line in self.help("velmora-cli").splitlines():
            if line.rstrip().endswith("Commands:"):
                listing = True
            elif listing and line and not line.startswith(" "):
                break
            elif listing and (m := re.match(r"^  ([a-z][a-z-]*)(\s|$)", line)) and m.group(1) not in names:
                names.append(m.group(1))
        if not names:
            sys.exit("command_docs: velmora-cli --help lists no commands under \"Commands:\"")
        return names


def block(text):
    return "```text\n" + text + "\n```\n"


def cli_overview(text):
    """velmora-cli --help without its list of commands: each command's own --help has a section below."""
    kept, listing = [], False
    for line in text.splitlines():
        if line.rstrip().endswith("Commands:"):
            listing = True
            continue
        if listing and line and not line.startswith(" "):
            listing = False
        if not listing:
            kept.append(line)
    return "\n".join(kept)


def reference(programs):
    commands = programs.cli_commands()
    out = [
        "# Command reference\n",
        "What the programs print for `--help`, written by `cmake --build --preset debug --target command_docs`",
        "(`scripts/command_docs.py`): edit the programs' help texts, not this file. The test `docs_commands`",
        "fails while the two differ. The man pages are written from the same texts.\n",
        "- [velmora](#velmora), the dashboard",
        "- [velmora-cli](#velmora-cli), the command-line companion: "
        + ", ".join(f"[{c}](#velmora-cli-{c})" for c in commands),
        "- [velmora-sim](#velmora-sim), the simulator stand-in (installed as "
        "`/usr/libexec/velmora/demo/velmora-sim`)\n",
        "## velmora\n",
        block(programs.help("velmora")),
        "## velmora-cli\n",
        block(cli_overview(programs.help("velmora-cli"))),
        "Its commands, each as `velmora-cli COMMAND --help` prints it (`velmora-cli --help` prints them all):\n",
    ]
    for command in commands:
        out += [f"### velmora-cli {command}\n", block(programs.help("velmora-cli", command))]
    out += ["## velmora-sim\n", block(programs.help("velmora-sim"))]
    return "\n".join(out)


# --- The commands shown in the documentation ---------------------------------------------------------

def command_lines(markdown):
    """(line number, text) of every line of a code block: indented by four spaces or fenced."""
    fenced = False
    previous_blank = True
    in_indented = False
    for number, line in enumerate(markdown.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            yield number, line
        elif line.startswith("    ") and (previous_blank or in_indented) and line.strip():
            in_indented = True
            yield number, line.strip()
        elif line.strip():
            in_indented = False
        previous_blank = not line.strip()


def option_in(option, help_text):
    return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", help_text) is not None


def check_command(words, programs, presets):
    """What is wrong with one shown command, or None. Commands of other programs are not ours to check."""
    while words and re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0]):
        words = words[1:]  # VAR=value before the command
    if words[:1] == ["sudo"]:
        words = words[1:]
    if not words:
        return None
    program = words[0]
    if program in SIM_PATHS:
        program = "velmora-sim"
    if program in ("bash", "sh") and len(words) > 1 and words[1].startswith("scripts/"):
        return None if (ROOT / words[1]).is_file() else f"{words[1]} does not exist"
    if program in ("cmake", "ctest") and "--preset" in words:
        preset = words[words.index("--preset") + 1] if words.index("--preset") + 1 < len(words) else ""
        return None if preset in presets else f"there is no preset \"{preset}\""
    if program not in programs.paths:
        return None
    args = words[1:]
    if "--" in args:
        # What follows is the simulator's command line: ours to check when it is the stand-in.
        child = args[args.index("--") + 1:]
        args = args[: args.index("--")]
        if child and child[0] in SIM_PATHS + ("velmora-sim",):
            problem = check_command(child, programs, presets)
            if problem:
                return problem
    help_text = programs.help(program)
    if program == "velmora-cli":
        if not args or args[0] in ("--help", "-h", "--version"):
            return None if not args or option_in(args[0], help_text) else f"velmora-cli has no {args[0]}"
        if args[0] not in programs.cli_commands():
            return f"velmora-cli has no command \"{args[0]}\""
        help_text = programs.help(program, args[0])
        args = args[1:]
    for arg in args:
        if arg.startswith("-") and arg != "-":
            option = arg.split("=", 1)[0]
            if not option_in(option, help_text):
                return f"{' '.join(words[:2]) if program == 'velmora-cli' else program} has no option {option}"
    return None


def split_commands(words):
    command = []
    for word in words + [";"]:
        if word in (";", "&", "&&", "||", "|"):
            if command:
                yield command
            command = []
        else:
            command.append(word.strip("[]") if word.startswith("[-") else word)


def shown_commands(text):
    """Each shell command of the code blocks, as words, with its line number; then each inline code span
    of the prose that runs one of the programs."""
    in_blocks = set()
    for number, line in command_lines(text):
        in_blocks.add(number)
        try:
            words = shlex.split(line, comments=True)
        except ValueError:
            continue  # not a shell line (an XML or JSON example)
        for command in split_commands(words):
            yield number, command
    lines = text.splitlines()
    prose = "\n".join("" if n in in_blocks or line.lstrip().startswith("```") else line
                      for n, line in enumerate(lines, 1))
    for span in re.finditer(r"`([^`]+)`", prose):
        code = " ".join(span.group(1).split())
        if not re.match(r"^(velmora|velmora-cli|/usr/libexec/velmora/demo/velmora-sim)( |$)", code):
            continue
        try:
            words = shlex.split(code)
        except ValueError:
            continue
        number = prose.count("\n", 0, span.start()) + 1
        for command in split_commands(words):
            yield number, command


def check_shown(programs):
    presets = {p["name"] for p in json.loads((ROOT / "CMakePresets.json").read_text())["configurePresets"]}
    problems = []
    for path in [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]:
        if path == REFERENCE:
            continue
        for number, words in shown_commands(path.read_text()):
            problem = check_command(words, programs, presets)
            if problem:
                problems.append(f"{path.relative_to(ROOT)}:{number}: {shlex.join(words)}: {problem}")
    return problems


def check_simulator_table(programs):
    """The README's table of simulators and versions against the address tables the programs hold: every
    pair it lists is one velmora-cli tables accepts, and no accepted pair of its titles is missing."""
    text = (ROOT / "README.md").read_text()
    rows = re.findall(r"^\| *simulator *\| *product versions *\|\n\|[-| ]+\|\n((?:\|.*\|\n)+)", text, re.MULTILINE)
    if not rows:
        return ["README.md: no table of simulators and product versions"]
    shown = {}
    for row in rows[0].splitlines():
        title, versions = [cell.strip() for cell in row.strip("|").split("|")]
        shown[title] = {version.strip() for version in versions.split("·")}
    listed = re.search(r"Supported versions:\n(.*)", programs.help("velmora-sim"))
    versions = re.findall(r'"([^"]+)"', listed.group(1)) if listed else []
    if not versions:
        return ["velmora-sim --help lists no supported versions"]
    problems = []
    for title, shown_versions in shown.items():
        accepted = set()
        for version in versions:
            run = subprocess.run([str(programs.paths["velmora-cli"]), "tables", title, version], capture_output=True,
                                 timeout=60, stdin=subprocess.DEVNULL)
            if run.returncode == 0:
                accepted.add(version)
        for version in sorted(shown_versions - accepted):
            problems.append(f"README.md: {title} {version} is in the table of simulators, but no address table "
                            "accepts it")
        for version in sorted(accepted - shown_versions):
            problems.append(f"README.md: {title} {version} has an address table, but the table of simulators "
                            "leaves it out")
    return problems


def main(argv):
    if len(argv) not in (3, 5) or argv[1] not in ("write", "check"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    programs = Programs(argv[2:])
    wanted = reference(programs)
    if argv[1] == "write":
        REFERENCE.write_text(wanted)
        print(f"wrote {REFERENCE.relative_to(ROOT)}")
        return 0
    status = 0
    have = REFERENCE.read_text() if REFERENCE.exists() else ""
    if have != wanted:
        sys.stdout.writelines(difflib.unified_diff(have.splitlines(True), wanted.splitlines(True),
                                                   "docs/commands.md", "what the programs print"))
        print("\ndocs/commands.md differs from the programs' --help; bring it up to date with\n"
              "  cmake --build --preset debug --target command_docs")
        status = 1
    for problem in check_shown(programs) + check_simulator_table(programs):
        print(problem)
        status = 1
    if status == 0:
        print("docs/commands.md, the commands shown in README.md and docs/ and the README's table of simulators"
              " match the programs")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
