#!/usr/bin/python3
"""Pupil list benchmark: zedix against the floor in class folders of 1,000 to 100,000
pupils, from process start to the first frame and to the list being usable.

The floor is the entry screen written straight in GTK 2 C (see bench/startup.py,
which builds it the same way): it lists the same class folder into its combo box.
For each class size, in one alternating run (zedix, the floor, zedix, ...), each
program is started in the same working directory, whose Eleves/TAVEX holds that many
pupils, and measured from outside:
  - first frame: from process start until four pixels of the window (margin, entry
    panel, pupil list, logo) all show their final colours, read from the X server;
  - list usable: the arrow of "Qui joue ?" is pressed as soon as the frame is seen;
    from process start until the pop-up is mapped and the program answers again:
    three _NET_WM_PING in a row, each answered at once (a single one can be answered
    before the layout and drawing that the mapping sets off);
  - opening: the same, from the press only;
  - peak memory: the process's own VmHWM, read once the pop-up has opened.
An empty class folder (size 0) gives the memory that the pupils are counted above.
Prints medians per size and program, the memory per pupil above the empty folder,
and the paired ratios zedix / floor (median over rounds of the ratio within a round,
so that load on the machine, which slows both programs of a round, cancels out).

    /usr/bin/python3 bench/pupil_list.py [--build build] [--sizes 0,1000,20000,100000]
                                         [--runs 3] [--floor DIR] [--baseline OTHER/zedix]

The floor builds GTK's default pop-up, a menu of one item per pupil, which takes
minutes for the largest classes: a program that misses --frame-timeout or
--open-timeout for a size is reported as "over" and not started again for it.
The programs run with the accessibility modules that a Debian desktop session loads
(GTK_MODULES=gail:atk-bridge), as a pupil's session does; --no-accessibility runs
them without. Without a DISPLAY it runs itself in a virtual X server and a D-Bus
session (xvfb-run, 1024x768x24, dbus-run-session). Uses the system python: Xlib is
Debian's python3-xlib.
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

sys.path.insert(0, str(Path(__file__).resolve().parent))
from startup import build_floor, peak_memory_kib  # noqa: E402  (the floor, built as the start-up benchmark builds it)

REPO = Path(__file__).resolve().parents[1]
WINDOW = (779, 668)
MENU = 25
# The arrow of the pupil list, in window coordinates: the combo box lies at (41, 364)
# in the entry panel at (8, 8), 288 x 49 pixels, below the 25-pixel menu bar.
ARROW = (8 + 41 + 288 - 12, MENU + 8 + 364 + 24)
# Spots that each reach their final colour once the window is drawn.
SPOTS = [
    (2, MENU + 2),                          # violet margin
    (8 + 200, MENU + 8 + 60),               # entry panel
    (8 + 354 + 200, MENU + 8 + 18 + 300),   # pupil list
    (8 + 3 + 60, MENU + 8 + 4 + 60),        # logo
]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(REPO / "build"), help="build tree holding zedix")
    parser.add_argument("--sizes", default="0,1000,20000,100000", help="class sizes, comma-separated")
    parser.add_argument("--runs", type=int, default=3, help="timed runs of each size and program")
    parser.add_argument("--floor", help="folder holding floor.c and its Makefile (default: as bench/startup.py)")
    parser.add_argument("--no-floor", dest="with_floor", action="store_false", help="zedix (and --baseline) only")
    parser.add_argument("--baseline", help="another zedix binary to measure in turn with this build's")
    parser.add_argument("--no-accessibility", dest="accessibility", action="store_false",
                        help="without the accessibility modules that a Debian desktop session loads")
    parser.add_argument("--frame-timeout", type=float, default=300, help="seconds to wait for the first frame")
    parser.add_argument("--open-timeout", type=float, default=120, help="seconds to wait for the pop-up")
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
        return data[2], data[1], data[0]  # 24-bit TrueColor: BGRX in memory

    def drain(self):
        while self.display.pending_events():
            self.display.next_event()

    def next_event(self, deadline):
        while not self.display.pending_events():
            if time.perf_counter() > deadline:
                raise TimedOut("timed out waiting for the program")
            time.sleep(0.0005)
        return self.display.next_event()

    def main_window(self):
        """The viewable top-level window of the benchmark's size: (window, left, top)."""
        for child in self.root.query_tree().children:
            try:
                if child.get_attributes().map_state != self.X.IsViewable:
                    continue
                g = child.get_geometry()
            except Exception:  # gone already
                continue
            if (g.width, g.height) == WINDOW:
                return child, g.x, g.y
        return None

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

    def client_message(self, window, atom, data):
        from Xlib.protocol import event
        window.send_event(event.ClientMessage(window=window, client_type=self.protocols, data=(32, [atom, *data])),
                          event_mask=self.X.NoEventMask)
        self.display.sync()  # a flush alone now and then loses the message

    def answers(self, window, deadline):
        """Sends a ping to the window and waits for its reply, which GDK sends to the
        root window when its main loop reads the ping."""
        self.stamp += 1
        stamp = self.stamp
        self.client_message(window, self.ping, [stamp, window.id, 0, 0])
        while True:
            e = self.next_event(deadline)
            if e.type == self.X.ClientMessage and e.client_type == self.protocols \
                    and e.data[1][0] == self.ping and e.data[1][1] == stamp:
                return

    def close(self, window):
        self.client_message(window, self.display.intern_atom("WM_DELETE_WINDOW"), [self.X.CurrentTime, 0, 0, 0])


def wait_for(predicate, deadline, what):
    while True:
        value = predicate()
        if value:
            return value
        if time.perf_counter() > deadline:
            raise TimedOut(f"timed out waiting for {what}")
        time.sleep(0.0005)


def make_class(size):
    """A working directory whose class folder holds `size` new pupils. Their files
    are links to one file of a new pupil per 10,000 (ext4 allows 65,000 links to a
    file): a real directory entry each, and the folder goes away quickly on a file
    system that discards each freed block."""
    workdir = Path(tempfile.mkdtemp(prefix=f"zedix-class-{size}-"))
    folder = workdir / "Eleves" / "TAVEX"
    folder.mkdir(parents=True)
    for i in range(size):
        if i % 10_000 == 0:
            new_pupil = workdir / f"new pupil {i}"
            new_pupil.write_text("Ton niveau :\n1\nTes résultats :\n", encoding="utf-8")
        os.link(new_pupil, folder / f"élève {i:06d}")
    return workdir


class Program:
    def __init__(self, label, binary):
        self.label, self.binary = label, binary
        self.where = None    # the window's place, learnt by the calibration run
        self.colours = None  # the final colour of each spot

    def start(self, workdir, env):
        return subprocess.Popen([self.binary], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self, screen, proc, busy=False):
        found = None if busy else screen.main_window()
        if found:
            screen.close(found[0])
            try:
                proc.wait(30)
            except subprocess.TimeoutExpired:
                pass
        if proc.poll() is None:
            proc.kill()
            proc.wait()

    def calibrate(self, screen, workdir, env):
        """Learns where the window shows and the colours of its spots once drawn."""
        proc = self.start(workdir, env)
        try:
            wait_for(screen.main_window, time.perf_counter() + 30, f"the {self.label} window")
            time.sleep(1.5)  # fully drawn and idle
            _, left, top = screen.main_window()
            self.where = (left, top)
            self.colours = [screen.pixel(left + x, top + y) for x, y in SPOTS]
        finally:
            self.stop(screen, proc)

    def drawn(self, screen):
        left, top = self.where
        return all(screen.pixel(left + x, top + y) == c for (x, y), c in zip(SPOTS, self.colours))

    @staticmethod
    def settle(screen, window, deadline):
        """Waits until the program answers three pings in a row at once; returns when
        the first of them was sent."""
        quick, settled = 0, None
        while quick < 3:
            sent = time.perf_counter()
            screen.answers(window, deadline)
            quick = quick + 1 if time.perf_counter() - sent < 0.005 else 0
            if quick == 1:
                settled = sent
        return settled

    def run_once(self, screen, workdir, env, frame_timeout, open_timeout, open_list=True):
        """Returns (first frame, list usable, opening) in seconds, and the peak memory
        in KiB once idle after the first frame and once the list has opened; what timed
        out is None, and so is all that comes after it. Without open_list (an empty
        list has no pop-up) it stops at the first of the two peaks."""
        wait_for(lambda: not self.drawn(screen), time.perf_counter() + 30, "the previous window to go")
        screen.drain()
        started = time.perf_counter()
        proc = self.start(workdir, env)
        busy = True  # until it has answered: then it can be closed as a user would
        try:
            try:
                wait_for(lambda: self.drawn(screen), started + frame_timeout, f"the {self.label} window")
            except TimedOut:
                return (None,) * 5
            frame = time.perf_counter() - started
            window = screen.main_window()[0]
            left, top = self.where
            screen.drain()
            idle_peak = None
            try:
                # The pupil would not be quicker than this.
                self.settle(screen, window, time.perf_counter() + frame_timeout)
                idle_peak = peak_memory_kib(proc.pid)
                deadline = time.perf_counter() + open_timeout
                if not open_list:
                    busy = False
                    return frame, None, None, idle_peak, None
                pressed = time.perf_counter()
                screen.press(left + ARROW[0], top + ARROW[1])
                while True:  # the pop-up: a window of its own, mapped by the program
                    e = screen.next_event(deadline)
                    if e.type == screen.X.MapNotify and e.window.id != window.id and e.override:
                        break
                settled = self.settle(screen, window, deadline)
            except TimedOut:
                return frame, None, None, idle_peak, None
            busy = False
            open_peak = peak_memory_kib(proc.pid)
            screen.key("Escape")
            time.sleep(0.2)
            return frame, settled - started, settled - pressed, idle_peak, open_peak
        finally:
            self.stop(screen, proc, busy)


def ratio(value):
    return f"{value:.2f}" if value >= 0.1 else f"{value:.2g}"


def median_cell(values, scale=1000):
    if not values:
        return ""
    m = statistics.median(values)
    if len(values) == 1:
        return f"{m * scale:,.0f}"
    return f"{m * scale:,.0f} ({min(values) * scale:,.0f}-{max(values) * scale:,.0f})"


def main():
    args = parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -noreset",
                               "dbus-run-session", "--", sys.executable, *sys.argv])
    build = Path(args.build).resolve()
    programs = [Program("zedix", str(build / "zedix"))]
    if args.with_floor:
        floor = build_floor(build, args.floor)
        if floor is None:
            sys.exit("the floor's sources were not found: --floor DIR, or --no-floor")
        programs.append(Program("floor", str(floor)))
    if args.baseline:
        programs.append(Program("baseline", str(Path(args.baseline).resolve())))
    for p in programs:
        if not Path(p.binary).exists():
            sys.exit(f"{p.binary} is not built")
    sizes = [int(s) for s in args.sizes.split(",")]

    env = {k: v for k, v in os.environ.items() if k not in ("GTK_MODULES", "LD_PRELOAD", "NO_AT_BRIDGE")}
    if args.accessibility:
        env["GTK_MODULES"] = "gail:atk-bridge"
    else:
        env["NO_AT_BRIDGE"] = "1"
    env.setdefault("LC_ALL", "fr_FR.UTF-8")

    screen = Screen()
    results = {(s, p.label): [] for s in sizes for p in programs}  # (frame, usable, opening, peak) per run
    over = set()  # (size, program, what) that timed out once: not tried again
    classes = {}
    try:
        for size in sizes:
            classes[size] = make_class(size)
        calibration = make_class(0)
        for p in programs:
            p.calibrate(screen, calibration, env)
        shutil.rmtree(calibration, ignore_errors=True)
        for run in range(args.runs):
            for size in sizes:
                for p in programs:
                    if (size, p.label, "frame") in over:
                        results[(size, p.label)].append((None,) * 5)  # keeps the rounds paired
                        continue
                    open_list = size > 0 and (size, p.label, "open") not in over
                    frame, usable, opening, idle_peak, open_peak = p.run_once(
                        screen, classes[size], env, args.frame_timeout, args.open_timeout, open_list)
                    if frame is None:
                        over.add((size, p.label, "frame"))
                    elif opening is None and open_list:
                        over.add((size, p.label, "open"))
                    results[(size, p.label)].append((frame, usable, opening, idle_peak, open_peak))
                    ms = lambda t: "-" if t is None else f"{t * 1000:,.0f} ms"  # noqa: E731
                    mib = lambda k: "-" if k is None else f"{k / 1024:.1f} MiB"  # noqa: E731
                    print(f"run {run + 1}: {size} pupils, {p.label}: first frame {ms(frame)}, usable {ms(usable)}, "
                          f"opening {ms(opening)}, peak {mib(idle_peak)} idle, {mib(open_peak)} opened",
                          file=sys.stderr, flush=True)
    finally:
        for workdir in classes.values():
            shutil.rmtree(workdir, ignore_errors=True)

    def column(size, label, i):
        return [r[i] for r in results[(size, label)] if r[i] is not None]

    def timed_out(size, label, what):
        return (size, label, what) in over

    print(f"{args.runs} runs each, alternating, same class folder for every program; medians (min-max); "
          f"accessibility modules {'on' if args.accessibility else 'off'}")
    print()
    print("| pupils | program | first frame (ms) | list usable (ms) | opening the list (ms) "
          "| peak memory, idle (MiB) | once opened (MiB) | idle, above the empty folder, per pupil (KiB) |")
    print("|---|---|---|---|---|---|---|---|")

    def mib(values):
        return f"{statistics.median(values) / 1024:.1f}" if values else ""

    for size in sizes:
        for p in programs:
            frame = median_cell(column(size, p.label, 0))
            if timed_out(size, p.label, "frame"):
                frame = f"over {args.frame_timeout:,.0f} s" + (f"; {frame}" if frame else "")
            usable, opening = median_cell(column(size, p.label, 1)), median_cell(column(size, p.label, 2))
            if timed_out(size, p.label, "open"):
                usable = opening = f"over {args.open_timeout:,.0f} s"
            peaks, empty = column(size, p.label, 3), column(0, p.label, 3)
            per_pupil = ""
            if size and peaks and empty:
                per_pupil = f"{(statistics.median(peaks) - statistics.median(empty)) / size:.2f}"
            print(f"| {size:,} | {p.label} | {frame} | {usable} | {opening} | {mib(peaks)} "
                  f"| {mib(column(size, p.label, 4))} | {per_pupil} |")

    others = [p for p in programs if p.label != "zedix"]
    if not others:
        return
    print()
    print("Paired ratios, zedix / other program: median over rounds of the ratio within a round "
          "(quartiles in brackets); a program that timed out counts as its timeout.")
    print()
    print("| pupils | zedix against | first frame | list usable | peak memory, idle |")
    print("|---|---|---|---|---|")
    for size in sizes:
        for other in others:
            cells = []
            for i, timeout in ((0, args.frame_timeout), (1, args.frame_timeout + args.open_timeout), (3, None)):
                ratios = []
                for ours, theirs in zip(results[(size, "zedix")], results[(size, other.label)]):
                    a, b = ours[i], theirs[i]
                    if a is None or (b is None and timeout is None):
                        continue
                    ratios.append(a / (timeout if b is None else b))
                if not ratios:
                    cells.append("")
                    continue
                ratios.sort()
                q1, _, q3 = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else (ratios[0],) * 3
                bound = "≤ " if timeout and any(r[i] is None for r in results[(size, other.label)]) else ""
                cells.append(f"{bound}{ratio(statistics.median(ratios))} ({ratio(q1)}-{ratio(q3)})")
            print(f"| {size:,} | {other.label} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
