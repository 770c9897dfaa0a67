#!/usr/bin/python3
"""Start-up of the whole form on a whiteboard's screen: `zedix --plein-ecran` on a
3840x2160 screen (the form grown 3.23 times, every picture and text drawn at that
size) against the plain 779x668 window on the same screen, in one alternating run.

Each round starts both programs once, in turn, and measures as bench/startup.py does:
time from process start until a few spots of the window (the violet margin, the entry
panel, the pupil list, the logo) all show their final colours, polled straight from
the X server; and the child's VmHWM once drawn and idle. Prints the medians and the
paired ratios (median over rounds of the ratio within a round; the goal is at most
1.5 in time and 1.3 in memory).

    /usr/bin/python3 bench/scaled_startup.py [--build build] [--runs 10]

Runs itself in a virtual X server of that size (Xvfb) unless --display is given.
"""

import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import startup  # noqa: E402  (the same memory reading, pixel polling and wait)
from startup import peak_memory_kib, wait_for  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from zedix_e2e import start_x_server  # noqa: E402

REPO = Path(__file__).resolve().parents[1]
SCREEN = (3840, 2160)
FORM = (779, 668)
KEYPAD_WIDTH = 300  # the keypad's column on the form's right, with --plein-ecran
MENU = 25
# Spots in form coordinates, as bench/startup.py places them.
SPOTS = [(2, MENU + 2), (8 + 200, MENU + 8 + 60), (8 + 354 + 200, MENU + 8 + 18 + 300), (8 + 3 + 60, MENU + 8 + 4 + 60)]


def lround(value):
    return int(math.floor(value + 0.5))


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(REPO / "build"), help="build tree holding zedix")
    parser.add_argument("--runs", type=int, default=10, help="timed rounds")
    parser.add_argument("--warmup", type=int, default=2, help="untimed rounds first")
    parser.add_argument("--display", help="an X server of 3840x2160 already running")
    return parser.parse_args()


class Screen(startup.Screen):
    def window_of_size(self, size):
        for child in self.root.query_tree().children:
            try:
                if child.get_attributes().map_state != self.X.IsViewable:
                    continue
                g = child.get_geometry()
            except Exception:
                continue
            if (g.width, g.height) == size:
                return child
        return None


class Program:
    def __init__(self, label, command, window, origin, scale):
        self.label, self.command, self.window = label, command, window
        self.spots = [(origin[0] + lround(x * scale), origin[1] + lround(y * scale)) for x, y in SPOTS]
        self.colours = None
        self.times, self.rss = [], []

    def start(self, env):
        workdir = tempfile.mkdtemp(prefix="zedix-bench-")
        return subprocess.Popen(self.command, cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), workdir

    def finish(self, screen, proc, workdir):
        peak = peak_memory_kib(proc.pid)
        found = screen.window_of_size(self.window)
        if found:
            screen.close(found)
        try:
            os.wait4(proc.pid, 0)
        finally:
            subprocess.run(["rm", "-rf", workdir])
        return peak

    def drawn(self, screen):
        return all(screen.pixel(x, y) == c for (x, y), c in zip(self.spots, self.colours))

    def calibrate(self, screen, env):
        proc, workdir = self.start(env)
        try:
            wait_for(lambda: screen.window_of_size(self.window), 20, f"the {self.label} window")
            time.sleep(2)
            self.colours = [screen.pixel(x, y) for x, y in self.spots]
        finally:
            self.finish(screen, proc, workdir)

    def run_once(self, screen, env, record=True):
        wait_for(lambda: not self.drawn(screen), 10, f"the previous {self.label} window to go")
        started = time.perf_counter()
        proc, workdir = self.start(env)
        try:
            wait_for(lambda: self.drawn(screen), 30, f"the {self.label} window to be drawn")
            elapsed = time.perf_counter() - started
            time.sleep(0.5)
        finally:
            rss = self.finish(screen, proc, workdir)
        if record:
            self.times.append(elapsed)
            self.rss.append(rss)


def main():
    args = parse_args()
    xvfb = None
    if args.display:
        os.environ["DISPLAY"] = args.display
    else:
        xvfb, os.environ["DISPLAY"] = start_x_server(*SCREEN)
    try:
        binary = str(Path(args.build).resolve() / "zedix")
        # On the board the form and its keypad are grown and centred together.
        board = (FORM[0] + KEYPAD_WIDTH, FORM[1])
        scale = min(SCREEN[0] / board[0], SCREEN[1] / board[1])
        size = (lround(board[0] * scale), lround(board[1] * scale))
        plain = Program("zedix", [binary], FORM, ((SCREEN[0] - FORM[0]) // 2, (SCREEN[1] - FORM[1]) // 2), 1.0)
        full = Program("zedix --plein-ecran", [binary, "--plein-ecran"], SCREEN,
                       ((SCREEN[0] - size[0]) // 2, (SCREEN[1] - size[1]) // 2), scale)
        env = {k: v for k, v in os.environ.items() if k not in ("GTK_MODULES", "LD_PRELOAD")}
        env["NO_AT_BRIDGE"] = "1"
        env.setdefault("LC_ALL", "fr_FR.UTF-8")
        screen = Screen()
        for p in (plain, full):
            p.calibrate(screen, env)
        for _ in range(args.warmup):
            for p in (plain, full):
                p.run_once(screen, env, record=False)
        for _ in range(args.runs):
            for p in (plain, full):
                p.run_once(screen, env)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait(5)

    print(f"{args.runs} rounds on a {SCREEN[0]}x{SCREEN[1]} screen, each program once per round; "
          f"medians (min-max); the full screen at a scale of {scale:.3f}")
    print()
    print("| program | start to first frame (ms) | peak memory, VmHWM (MiB) |")
    print("|---|---|---|")
    for p in (plain, full):
        print(f"| {p.label} | {statistics.median(p.times) * 1000:.1f} ({min(p.times) * 1000:.1f}-"
              f"{max(p.times) * 1000:.1f}) | {statistics.median(p.rss) / 1024:.1f} "
              f"({min(p.rss) / 1024:.1f}-{max(p.rss) / 1024:.1f}) |")
    print()
    time_ratios = sorted(a / b for a, b in zip(full.times, plain.times))
    rss_ratios = sorted(a / b for a, b in zip(full.rss, plain.rss))
    print(f"full screen over plain, paired: first frame {statistics.median(time_ratios):.2f} "
          f"({time_ratios[0]:.2f}-{time_ratios[-1]:.2f}), peak memory {statistics.median(rss_ratios):.2f} "
          f"({rss_ratios[0]:.2f}-{rss_ratios[-1]:.2f}); goals 1.5 and 1.3")


if __name__ == "__main__":
    sys.exit(main())
