#!/usr/bin/python3
"""Start-up benchmark: zedix against the floor and a bare GTK 2 window, in one run.

The floor is the entry screen written straight in GTK 2 C: bench/floor.c, built with
the program as build/bench/floor; --floor DIR (or $ZEDIX_FLOOR) takes another floor's
sources instead, a floor.c and its Makefile. Each round starts every program once, in turn
(zedix, floor, bare window, bare window with text), and measures:
  - time from process start to its first painted frame, seen from outside: a few
    pixels of the window, polled straight from the X server, all show their final
    colours (zedix and the floor: the violet margin, the entry panel, the pupil list
    and the logo; bare window: its background; with text: also a pixel of the text);
  - peak memory: the child's own VmHWM, read from /proc/PID/status once it is drawn
    and idle, just before it is told to close (a child's ru_maxrss can count the
    memory of the Python parent it was forked from);
  - CPU time (user + system) of the whole run, start-up to exit, for reference.
Prints the medians and, for zedix against the floor and the bare window, the paired
ratio: the median over rounds of the ratio within a round, so that load on the
machine, which moves every program of a round alike, cancels out.

    /usr/bin/python3 bench/startup.py [--build build] [--runs 20] [--floor DIR]

Without a DISPLAY it runs itself in a virtual X server (xvfb-run, 1024x768x24).
Uses the system python: Xlib is Debian's python3-xlib.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
WINDOW = (779, 668)
MENU = 25

# Spots in window coordinates; each must reach the colour it shows once drawn.
ZEDIX_SPOTS = [
    (2, MENU + 2),                          # violet margin
    (8 + 200, MENU + 8 + 60),               # entry panel
    (8 + 354 + 200, MENU + 8 + 18 + 300),   # pupil list
    (8 + 3 + 60, MENU + 8 + 4 + 60),        # logo
]
BARE_SPOTS = [(2, 2), (389, 334), (776, 665)]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(REPO / "build"), help="build tree holding zedix and bench/bare_window")
    parser.add_argument("--runs", type=int, default=20, help="timed runs of each program")
    parser.add_argument("--warmup", type=int, default=2, help="untimed runs of each program first")
    parser.add_argument("--floor", help="another floor: a folder holding floor.c and its Makefile (default: "
                        "build/bench/floor, or $ZEDIX_FLOOR)")
    return parser.parse_args()


def floor_sources(given):
    candidates = [given] if given else [os.environ.get("ZEDIX_FLOOR")]
    for c in candidates:
        if c and (Path(c) / "Makefile").exists():
            return Path(c).resolve()
    return None


def build_floor(build, given):
    """The floor's binary: the repository's own (build/bench/floor, built if missing), or
    one built from other sources into the build tree with the program's pictures."""
    sources = floor_sources(given)
    if sources is None:
        if given:
            sys.exit(f"no floor Makefile in {given}")
        subprocess.run(["cmake", "--build", str(build), "--target", "floor"], check=True, stdout=subprocess.DEVNULL)
        return build / "bench" / "floor"
    out = build / "floor"
    subprocess.run(["make", "-s", "-C", str(sources), f"ART={build / 'src' / 'resources' / 'art'}", f"OUT={out}"],
                   check=True, stdout=subprocess.DEVNULL)
    return out / "floor"


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmHWM for process {pid}")


class Screen:
    def __init__(self):
        from Xlib import X, display
        self.X = X
        self.display = display.Display()
        self.root = self.display.screen().root

    def pixel(self, x, y):
        data = self.root.get_image(x, y, 1, 1, self.X.ZPixmap, 0xFFFFFFFF).data
        return data[2], data[1], data[0]  # 24-bit TrueColor: BGRX in memory

    def first_pixel_unlike(self, colour, left, top, width, height):
        """Window-relative place of the first pixel in the area not of that colour."""
        for y in range(top, top + height):
            for x in range(left, left + width):
                if self.pixel(x, y) != colour:
                    return x - left + 200, y - top + 300
        raise RuntimeError("no text found in the window")

    def main_window(self):
        """The viewable top-level window of the benchmark's size: (id, left, top)."""
        for child in self.root.query_tree().children:
            try:
                if child.get_attributes().map_state != self.X.IsViewable:
                    continue
                g = child.get_geometry()
            except Exception:
                continue
            if (g.width, g.height) == WINDOW:
                return child, g.x, g.y
        return None

    def close(self, window):
        from Xlib.protocol import event
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                              data=(32, [delete, self.X.CurrentTime, 0, 0, 0])),
                          event_mask=self.X.NoEventMask)
        self.display.sync()  # a flush alone now and then loses the message


def wait_for(predicate, timeout, what):
    deadline = time.perf_counter() + timeout
    while not predicate():
        if time.perf_counter() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.0005)


class Program:
    def __init__(self, label, command, spots, text_spot=False):
        self.label, self.command, self.spots = label, command, list(spots)
        self.text_spot = text_spot  # add a pixel of the centred text, found at calibration
        self.where = None       # window position, learnt by the calibration run
        self.colours = None     # final colour of each spot
        self.times, self.rss, self.cpu = [], [], []

    def start(self, env):
        workdir = tempfile.mkdtemp(prefix="zedix-bench-")  # zedix makes its data directory here
        return subprocess.Popen(self.command, cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), workdir

    def finish(self, screen, proc, workdir):
        peak = peak_memory_kib(proc.pid)
        found = screen.main_window()
        if found:
            screen.close(found[0])
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            subprocess.run(["rm", "-rf", workdir])
        proc.returncode = status
        self.last_cpu = usage.ru_utime + usage.ru_stime
        return peak

    def calibrate(self, screen, env):
        proc, workdir = self.start(env)
        try:
            wait_for(lambda: screen.main_window(), 20, f"the {self.label} window")
            time.sleep(1.5)  # fully drawn and idle
            _, left, top = screen.main_window()
            self.where = (left, top)
            if self.text_spot:
                background = screen.pixel(left + WINDOW[0] // 2, top + 5)
                self.spots.append(screen.first_pixel_unlike(background, left + 200, top + 300, 380, 70))
            self.colours = [screen.pixel(left + x, top + y) for x, y in self.spots]
        finally:
            self.finish(screen, proc, workdir)

    def drawn(self, screen):
        left, top = self.where
        return all(screen.pixel(left + x, top + y) == c for (x, y), c in zip(self.spots, self.colours))

    def run_once(self, screen, env, record=True):
        # Start from a screen where the window is not showing.
        wait_for(lambda: not self.drawn(screen), 10, f"the previous {self.label} window to go")
        started = time.perf_counter()
        proc, workdir = self.start(env)
        try:
            wait_for(lambda: self.drawn(screen), 20, f"the {self.label} window to be drawn")
            elapsed = time.perf_counter() - started
            time.sleep(0.5)  # drawn and idle before its peak memory is read
        finally:
            rss = self.finish(screen, proc, workdir)
        if record:
            self.times.append(elapsed)
            self.rss.append(rss)
            self.cpu.append(self.last_cpu)


def main():
    args = parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -noreset",
                               sys.executable, *sys.argv])
    build = Path(args.build).resolve()
    bare_binary = str(build / "bench" / "bare_window")
    zedix = Program("zedix", [str(build / "zedix")], ZEDIX_SPOTS)
    floor_binary = build_floor(build, args.floor)
    floor = Program("floor", [str(floor_binary)], ZEDIX_SPOTS) if floor_binary else None
    bare = Program("bare window", [bare_binary], BARE_SPOTS)
    text = Program("bare window with text", [bare_binary, "--text"], BARE_SPOTS, text_spot=True)
    programs = tuple(p for p in (zedix, floor, bare, text) if p)
    for p in programs:
        if not Path(p.command[0]).exists():
            sys.exit(f"{p.command[0]} is not built: cmake --build {build}")

    env = {k: v for k, v in os.environ.items() if k not in ("GTK_MODULES", "LD_PRELOAD")}
    env["NO_AT_BRIDGE"] = "1"
    env.setdefault("LC_ALL", "fr_FR.UTF-8")

    screen = Screen()
    for p in programs:
        p.calibrate(screen, env)
    for _ in range(args.warmup):
        for p in programs:
            p.run_once(screen, env, record=False)
    for _ in range(args.runs):
        for p in programs:
            p.run_once(screen, env)

    def ms(values):
        return statistics.median(values) * 1000

    def mib(values):
        return statistics.median(values) / 1024

    print(f"{args.runs} rounds, each program once per round, in turn; medians (min-max)")
    print()
    print("| program | start to first frame (ms) | peak memory, VmHWM (MiB) | CPU, whole run (ms) |")
    print("|---|---|---|---|")
    for p in programs:
        print(f"| {p.label} | {ms(p.times):.1f} ({min(p.times) * 1000:.1f}-{max(p.times) * 1000:.1f}) "
              f"| {mib(p.rss):.1f} ({min(p.rss) / 1024:.1f}-{max(p.rss) / 1024:.1f}) | {ms(p.cpu):.0f} |")
    print()
    print("Paired ratios: median over rounds of zedix's figure over the other program's in the same round "
          "(quartiles in brackets).")
    print()
    print("| zedix against | first frame | peak memory | CPU |")
    print("|---|---|---|---|")
    for other in (q for q in (floor, bare) if q):
        cells = []
        for ours, theirs in ((zedix.times, other.times), (zedix.rss, other.rss), (zedix.cpu, other.cpu)):
            ratios = sorted(a / b for a, b in zip(ours, theirs))
            q1, _, q3 = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else (ratios[0],) * 3
            cells.append(f"{statistics.median(ratios):.2f} ({q1:.2f}-{q3:.2f})")
        print(f"| {other.label} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
