#!/usr/bin/env python3
"""The README's demo, typed into a terminal as a racer types it.

    terminal_demo_test.py README VELMORA VELMORA_SIM

An interactive bash with job control runs in a pseudo-terminal; the demo line of the README is typed into
it, with the built programs standing in for the installed ones. The stand-in must answer commands typed in
that terminal (a stand-in in the background is stopped by the terminal instead), and each way of ending
the demo that the README gives must end what it says and give the prompt back.
"""

import os
import pty
import re
import select
import shlex
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

INSTALLED_SIM = "/usr/libexec/velmora/demo/velmora-sim"
PROMPT = "demo$ "


def demo_line(readme):
    """The one command line of the README's code blocks that starts the dashboard with the stand-in."""
    lines = [line.strip() for line in readme.read_text().splitlines()
             if line.startswith("    velmora ") and INSTALLED_SIM in line]
    if len(lines) != 1:
        sys.exit(f"the README should show one demo line starting the stand-in, it shows {lines}")
    return lines[0]


class Terminal:
    def __init__(self, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
        self.seen = ""
        self.transcript = ""
        self.expect(re.escape(PROMPT))

    def type(self, text):
        os.write(self.fd, text.encode())

    def expect(self, pattern, timeout=30.0):
        """Waits until the output since the last match holds `pattern`; returns the match."""
        deadline = time.monotonic() + timeout
        while True:
            match = re.search(pattern, self.seen, re.MULTILINE)
            if match:
                self.seen = self.seen[match.end():]
                return match
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no {pattern!r} within {timeout} s; the terminal shows:\n{self.seen}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise AssertionError(f"the terminal closed; it showed:\n{self.seen}")
                self.seen += chunk.decode(errors="replace")
                self.transcript += chunk.decode(errors="replace")

    def close(self):
        try:
            self.type("exit\r")
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline and os.waitpid(self.pid, os.WNOHANG) == (0, 0):
                time.sleep(0.1)
        finally:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
            os.close(self.fd)


def state(pid):
    """The process's state letter ("T" when stopped), or None once it is gone (or a zombie)."""
    try:
        text = Path(f"/proc/{pid}/stat").read_text()
    except FileNotFoundError:
        return None
    letter = text[text.rindex(")") + 2]
    return None if letter in "ZX" else letter


def parent(pid):
    text = Path(f"/proc/{pid}/stat").read_text()
    return int(text[text.rindex(")") + 2:].split()[1])


def wait_window_shown(pid, timeout=30.0):
    """Until the dashboard shows its window, as a racer sees it before reaching for Ctrl-C (a SIGINT in
    its first moments, before the window is up, is not what this test is about)."""
    deadline = time.monotonic() + timeout
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True,
                               text=True, timeout=10)
        if found.stdout.strip():
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"the dashboard (pid {pid}) showed no window within {timeout} s")
        time.sleep(0.2)


def wait_gone(pid, what, timeout=15.0):
    deadline = time.monotonic() + timeout
    while state(pid) is not None:
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} (pid {pid}) is still running")
        time.sleep(0.1)


def run_case(env, line, ending, terminal_log):
    """Starts the demo, drives the stand-in from the terminal, ends it with `ending` ("quit", Ctrl-D or
    Ctrl-C) and checks that the prompt comes back with nothing left running."""
    terminal = Terminal(env)
    started = []
    try:
        terminal.type(line + "\r")
        sim = int(terminal.expect(r"^ready pid=(\d+)\r?$").group(1))
        dashboard = parent(sim)
        started += [sim, dashboard]
        assert Path(f"/proc/{dashboard}/comm").read_text().strip() == "velmora", "the dashboard is not its parent"

        # Typed at the terminal, read by the stand-in: it runs in the foreground, not stopped.
        terminal.type("pause\r")
        terminal.expect(r"^ok\r?$")
        terminal.type("line 95.5\r")
        terminal.expect(r"^ok\r?$")
        terminal.type("get FTemps.DernierTour\r")
        terminal.expect(r"^95\.5\r?$")
        assert state(sim) not in ("T", "t", None), f"the stand-in is {state(sim)}"

        wait_window_shown(dashboard)
        if ending == "ctrl-c":
            terminal.type("\x03")
            wait_gone(sim, "the stand-in")
        else:
            terminal.type("quit\r" if ending == "quit" else "\x04")
            # The dashboard outlives its simulator and says how it ended.
            terminal.expect(r"velmora: \S*velmora-sim ended with exit status 0")
            wait_gone(sim, "the stand-in")
            time.sleep(0.5)
            assert state(dashboard) is not None, "the dashboard ended with the stand-in"
            terminal.type("\x03")
        wait_gone(dashboard, "the dashboard")
        terminal.expect(re.escape(PROMPT))
        terminal.type("echo status=$?\r")
        status = terminal.expect(r"^status=(\d+)\r?$").group(1)
        assert status == "0", f"the demo ended with status {status}"
        print(f"ok: the demo ended by {ending}")
    finally:
        terminal_log.append(terminal.transcript)
        for pid in started:
            if state(pid) is not None:
                os.kill(pid, signal.SIGKILL)
        terminal.close()


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: the demo needs an X server")
        return 77
    readme, velmora, sim = Path(argv[1]), Path(argv[2]).resolve(), Path(argv[3]).resolve()
    line = demo_line(readme)
    words = shlex.split(line)
    words[words.index(INSTALLED_SIM)] = str(sim)
    line = shlex.join(words)

    with tempfile.TemporaryDirectory() as home:
        bin_dir = Path(home, "bin")
        bin_dir.mkdir()
        (bin_dir / "velmora").symlink_to(velmora)
        env = {
            "PATH": f"{bin_dir}:{os.environ['PATH']}",
            "HOME": home,
            "XDG_CONFIG_HOME": f"{home}/config",
            "XDG_DATA_HOME": f"{home}/data",
            "XDG_CACHE_HOME": f"{home}/cache",
            "DISPLAY": os.environ["DISPLAY"],
            "TERM": "dumb",
            "PS1": PROMPT,
            "LANG": "C.UTF-8",
        }
        log = []
        try:
            for ending in ("quit", "ctrl-d", "ctrl-c"):
                run_case(env, line, ending, log)
        except AssertionError as failure:
            print(f"FAILED: {failure}\n--- the terminal:\n" + "\n".join(log))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
