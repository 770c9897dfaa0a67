#!/usr/bin/python3
"""Pupil list benchmark: how long the pop-up of "Qui joue ?" takes to open for large
classes; optionally against another build of zedix (for example the one before the
pop-up became a list, when it was GTK's default menu of one item per pupil).

For each class size, in one alternating run (this build, the baseline, this build,
...), zedix is started in a class folder of that many pupils and, once its window is
drawn and idle, the arrow of the pupil list is pressed (X test extension). Measured
from the press to the moment the pop-up is mapped and the program answers again:
three _NET_WM_PING in a row, each answered at once (a single one can be answered
before the layout and drawing that the mapping sets off). The pop-up is then closed
with Escape, the peak memory read (VmHWM) and the window closed. Prints medians per
size and build, the time per pupil, and the ratio baseline / this build.

    /usr/bin/python3 bench/pupil_list.py [--build build] [--baseline OTHER/zedix]
                                         [--sizes 1000,5000,10000,20000] [--runs 3]

The program runs with the accessibility modules that a Debian desktop session loads
(GTK_MODULES=gail:atk-bridge), as a pupil's session does; --no-accessibility runs it
without. Without a DISPLAY it runs itself in a virtual X server and a D-Bus session
(xvfb-run, 1024x768x24, dbus-run-session). Uses the system python: Xlib is Debian's
python3-xlib.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
WINDOW = (779, 668)
MENU = 25
# The arrow of the pupil list, in window coordinates: the combo box lies at (41, 364)
# in the entry panel at (8, 8), 288 x 49 pixels, below the 25-pixel menu bar.
ARROW = (8 + 41 + 288 - 12, MENU + 8 + 364 + 24)
# A pixel of the logo and one of the pupil list: drawn last at start-up.
DRAWN_SPOTS = [(8 + 3 + 60, MENU + 8 + 4 + 60), (8 + 354 + 200, MENU + 8 + 18 + 300)]

def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(REPO / "build"), help="build tree holding zedix")
    parser.add_argument("--sizes", default="1000,5000,10000,20000", help="class sizes, comma-separated")
    parser.add_argument("--runs", type=int, default=3, help="timed runs of each size and variant")
    parser.add_argument("--baseline", help="another zedix binary to measure in turn with this build's")
    parser.add_argument("--no-accessibility", dest="accessibility", action="store_false",
                        help="without the accessibility modules that a Debian desktop session loads")
    parser.add_argument("--timeout", type=float, default=120, help="seconds to wait for one pop-up")
    return parser.parse_args()


class TimedOut(RuntimeError):
    pass


class Screen:
    def __init__(self):
        from Xlib import X, display
        from Xlib.ext import xtest
        self.X, self.xtest = X, xtest
        self.display = display.Display()
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.ping = self.display.intern_atom("_NET_WM_PING")
        self.protocols = self.display.intern_atom("WM_PROTOCOLS")
        self.stamp = 1000

    def pixel(self, x, y):
        data = self.root.get_image(x, y, 1, 1, self.X.ZPixmap, 0xFFFFFFFF).data
        return data[2], data[1], data[0]

    def drain(self):
        while self.display.pending_events():
            self.display.next_event()

    def next_event(self, deadline):
        while not self.display.pending_events():
            if time.perf_counter() > deadline:
                raise TimedOut("timed out waiting for the program")
            time.sleep(0.0005)
        return self.display.next_event()

    def mapped_window(self, deadline):
        """The main window: the first top-level window of its size mapped from now on."""
        while True:
            e = self.next_event(deadline)
            if e.type != self.X.MapNotify or e.override:
                continue
            try:
                g = e.window.get_geometry()
            except Exception:  # gone already
                continue
            if (g.width, g.height) == WINDOW:
                return e.window, g.x, g.y

    def press(self, x, y):
        self.xtest.fake_input(self.display, self.X.MotionNotify, x=x, y=y)
        self.xtest.fake_input(self.display, self.X.ButtonPress, 1)
        self.xtest.fake_input(self.display, self.X.ButtonRelease, 1)
        self.display.sync()

    def key(self, name):
        from Xlib import XK
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        self.xtest.fake_input(self.display, self.X.KeyPress, code)
        self.xtest.fake_input(self.display, self.X.KeyRelease, code)
        self.display.sync()

    def send_ping(self, window, stamp):
        from Xlib.protocol import event
        window.send_event(event.ClientMessage(window=window, client_type=self.protocols,
                                              data=(32, [self.ping, stamp, window.id, 0, 0])),
                          event_mask=self.X.NoEventMask)
        self.display.sync()

    def answers(self, window, deadline):
        """Sends a ping to the window and waits for its reply, which GDK sends to the
        root window when its main loop reads the ping."""
        self.stamp += 1
        stamp = self.stamp
        self.send_ping(window, stamp)
        while True:
            e = self.next_event(deadline)
            if e.type == self.X.ClientMessage and e.client_type == self.protocols \
                    and e.data[1][0] == self.ping and e.data[1][1] == stamp:
                return

    def close(self, window):
        from Xlib.protocol import event
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        window.send_event(event.ClientMessage(window=window, client_type=self.protocols,
                                              data=(32, [delete, self.X.CurrentTime, 0, 0, 0])),
                          event_mask=self.X.NoEventMask)
        self.display.sync()


def wait_for(predicate, timeout, what):
    deadline = time.perf_counter() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.perf_counter() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.002)


def make_class(size):
    """A working directory whose class folder holds `size` new pupils."""
    workdir = Path(tempfile.mkdtemp(prefix=f"zedix-class-{size}-"))
    folder = workdir / "Eleves" / "TAVEX"
    folder.mkdir(parents=True)
    for i in range(size):
        (folder / f"élève {i:05d}").write_text("Ton niveau :\n1\nTes résultats :\n", encoding="utf-8")
    return workdir


def peak_memory_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def open_once(screen, binary, workdir, env, timeout):
    """Starts zedix in workdir, opens its pupil list; returns (seconds, peak KiB)."""
    screen.drain()
    proc = subprocess.Popen([binary], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window, left, top = screen.mapped_window(time.perf_counter() + 30)
        wait_for(lambda: all(screen.pixel(left + x, top + y) != (0, 0, 0) for x, y in DRAWN_SPOTS), 30,
                 "the window to be drawn")
        screen.answers(window, time.perf_counter() + 30)  # idle: the list is filled
        time.sleep(0.3)
        screen.drain()
        started = time.perf_counter()
        deadline = started + timeout
        screen.press(left + ARROW[0], top + ARROW[1])
        while True:  # the pop-up: a window of its own, mapped by the program
            e = screen.next_event(deadline)
            if e.type == screen.X.MapNotify and e.window.id != window.id and e.override:
                break
        # Answering again: three pings in a row each answered at once. A single one
        # could be answered before the work that the mapping sets off (layout and
        # drawing run after the program reads its events).
        quick, settled = 0, None
        while quick < 3:
            sent = time.perf_counter()
            screen.answers(window, deadline)
            quick = quick + 1 if time.perf_counter() - sent < 0.005 else 0
            if quick == 1:
                settled = sent
        elapsed = settled - started
        peak = peak_memory_kib(proc.pid)
        screen.key("Escape")
        time.sleep(0.2)
        screen.close(window)
        proc.wait(30)
        return elapsed, peak
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    args = parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -noreset",
                               "dbus-run-session", "--", sys.executable, *sys.argv])
    binaries = {"this build": str(Path(args.build).resolve() / "zedix")}
    if args.baseline:
        binaries["baseline"] = str(Path(args.baseline).resolve())
    for binary in binaries.values():
        if not Path(binary).exists():
            sys.exit(f"{binary} is not built")
    sizes = [int(s) for s in args.sizes.split(",")]
    variants = list(binaries)

    env = {k: v for k, v in os.environ.items() if k not in ("GTK_MODULES", "LD_PRELOAD", "NO_AT_BRIDGE")}
    if args.accessibility:
        env["GTK_MODULES"] = "gail:atk-bridge"
    else:
        env["NO_AT_BRIDGE"] = "1"
    env.setdefault("LC_ALL", "fr_FR.UTF-8")

    screen = Screen()
    times = {(s, v): [] for s in sizes for v in variants}
    peaks = {(s, v): [] for s in sizes for v in variants}
    classes = {}
    try:
        for size in sizes:
            classes[size] = make_class(size)
        for run in range(args.runs):
            for size in sizes:
                for variant in variants:
                    if times[(size, variant)] and times[(size, variant)][-1] is None:
                        continue  # it timed out before: once is enough
                    try:
                        elapsed, peak = open_once(screen, binaries[variant], classes[size], env, args.timeout)
                    except TimedOut:
                        times[(size, variant)].append(None)
                        print(f"run {run + 1}: {size} pupils, {variant}: over {args.timeout:.0f} s",
                              file=sys.stderr, flush=True)
                        continue
                    times[(size, variant)].append(elapsed)
                    peaks[(size, variant)].append(peak)
                    print(f"run {run + 1}: {size} pupils, {variant}: {elapsed * 1000:.0f} ms, "
                          f"{peak / 1024:.1f} MiB", file=sys.stderr, flush=True)
    finally:
        for workdir in classes.values():
            shutil.rmtree(workdir, ignore_errors=True)

    print(f"{args.runs} runs each, alternating; medians (min-max)")
    print()
    print("| pupils | zedix | press to open and answering (ms) | per pupil (µs) | peak memory (MiB) |")
    print("|---|---|---|---|---|")
    for size in sizes:
        for variant in variants:
            t = times[(size, variant)]
            if None in t:
                print(f"| {size} | {variant} | over {args.timeout * 1000:.0f} | | |")
                continue
            m = statistics.median(t)
            print(f"| {size} | {variant} | {m * 1000:.0f} ({min(t) * 1000:.0f}-{max(t) * 1000:.0f}) "
                  f"| {m / size * 1e6:.1f} | {statistics.median(peaks[(size, variant)]) / 1024:.1f} |")
    if len(variants) == 2:
        print()
        print("| pupils | ratio baseline / this build |")
        print("|---|---|")
        for size in sizes:
            if None in times[(size, "baseline")] + times[(size, "this build")]:
                print(f"| {size} | (timed out) |")
                continue
            ratio = statistics.median(times[(size, "baseline")]) / statistics.median(times[(size, "this build")])
            print(f"| {size} | {ratio:.1f} |")


if __name__ == "__main__":
    main()
