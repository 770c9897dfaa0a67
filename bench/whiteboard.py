#!/usr/bin/python3
"""The whiteboard in play: `zedix --plein-ecran` on a 3840x2160 screen against the plain
779x668 window on the same screen, in one alternating run (plain, full, plain, ...).

Each program plays one level-1 game, its clocks sped up ten times (libfaketime), a
pupil of the class folder chosen as a pupil would, and is measured on the way:
  - the ready screen: from the click on "Jouer" (sent through XTEST) until a spot of
    the diagram and one of the gauge show their colours, polled from the X server;
  - the right-answer frame: the answer typed, from the Enter key (XTEST) until the
    score on the gauge has changed on the screen;
  - the idle CPU in game: the program's user + system time over a few seconds of the
    game with no input (the clock ticks, the gauge grows), per second of the game's time;
  - the peak memory after the game: VmHWM once the end panel shows.
Medians and paired ratios (full over plain, median over rounds of the ratio in a round).

With --callgrind, one more pass runs each program under callgrind, without the speed-up
(valgrind and libfaketime do not mix), and counts the instructions of the same ready
screen, right-answer frame and of 10 s of idle play, each between a zeroing and a dump
of the counters (callgrind_control), and of the start-up to the first frame.

    /usr/bin/python3 bench/whiteboard.py [--build build] [--runs 5] [--callgrind]

Runs itself in an Xvfb of that size and a D-Bus session of its own (the accessibility
bus reads the exercise's numbers); uses the system python (python3-xlib, pyatspi).
"""

import argparse
import glob
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

SCREEN = (3840, 2160)
FORM = (779, 668)
MENU = 25
SPEED = 10
IDLE_S = 4
NAVY, PURPLE = (0, 32, 64), (170, 16, 170)
DIAGRAM_SPOT = (40 + 20, 72 + 60)       # the diagram's navy, client pixels of the form
GAUGE_SPOT = (632 + 8 + 20, 72 + 5 + 60)  # the gauge's purple above the bar
GAUGE = (632 + 8, 72 + 5, 120, 418)


def lround(value):
    return int(math.floor(value + 0.5))


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(REPO / "build"), help="build tree holding zedix")
    parser.add_argument("--binary", help="the program (default: BUILD/zedix)")
    parser.add_argument("--runs", type=int, default=5, help="rounds, each program once a round (0: none)")
    parser.add_argument("--callgrind", action="store_true", help="instruction counts too")
    parser.add_argument("--ready-only", action="store_true",
                        help="measure the ready screen only, each program stopped there (many rounds quickly)")
    return parser.parse_args()


# On the board the keypad's column stands on the form's right, centred with it.
KEYPAD_COLUMN = 300


class Layout:
    def __init__(self, full):
        self.scale = min(SCREEN[0] / FORM[0], SCREEN[1] / FORM[1]) if full else 1.0
        width = FORM[0] + (KEYPAD_COLUMN if full else 0)
        size = (lround(width * self.scale), lround(FORM[1] * self.scale))
        self.origin = ((SCREEN[0] - size[0]) // 2, (SCREEN[1] - size[1]) // 2)

    def at(self, x, y):
        return (self.origin[0] + lround(x * self.scale),
                self.origin[1] + lround(MENU * self.scale) + lround(y * self.scale))


class X:
    def __init__(self):
        from Xlib import X as consts, display
        from Xlib.ext import xtest
        self.consts, self.xtest = consts, xtest
        self.display = display.Display()
        self.root = self.display.screen().root

    def pixel(self, x, y):
        data = self.root.get_image(x, y, 1, 1, self.consts.ZPixmap, 0xFFFFFFFF).data
        return data[2], data[1], data[0]

    def row(self, x, y, width):
        return self.root.get_image(x, y, width, 1, self.consts.ZPixmap, 0xFFFFFFFF).data

    def click(self, x, y):
        self.xtest.fake_input(self.display, self.consts.MotionNotify, x=x, y=y)
        self.display.sync()
        time.sleep(0.05)
        started = time.perf_counter()
        self.xtest.fake_input(self.display, self.consts.ButtonPress, 1)
        self.xtest.fake_input(self.display, self.consts.ButtonRelease, 1)
        self.display.sync()
        return started

    def key(self, name):
        from Xlib import XK
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        started = time.perf_counter()
        self.xtest.fake_input(self.display, self.consts.KeyPress, code)
        self.xtest.fake_input(self.display, self.consts.KeyRelease, code)
        self.display.sync()
        return started


def wait_for(predicate, timeout, what, interval=0.0005):
    deadline = time.perf_counter() + timeout
    while not predicate():
        if time.perf_counter() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(interval)
    return time.perf_counter()


def find_boxes(app, layout):
    """The Z's text boxes, found at their places on the screen at the layout's scale."""
    from zedix_e2e import EDIT_BOXES, extents
    app._boxes = {}
    wanted = {}
    for name, (x, y, width, height) in EDIT_BOXES.items():
        left, top = layout.at(x, y)
        right, bottom = layout.at(x + width, y + height)
        wanted[name] = (left, top, right - left, bottom - top)
    for node in app.nodes("text", showing_only=True):
        x, y, width, height = extents(node)
        for name, (left, top, w, h) in wanted.items():
            if abs(x - left) <= 2 and abs(y - top) <= 2 and abs(width - w) <= 2 and abs(height - h) <= 2:
                app._boxes[name] = node


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def callgrind_ir(workdir, pid, before):
    """Instructions counted in the dumps of pid made since `before` (a set of files)."""
    subprocess.run(["callgrind_control", "-d", str(pid)], check=True, stdout=subprocess.DEVNULL)
    total = 0
    for path in set(glob.glob(str(workdir / f"callgrind.out.{pid}*"))) - before:
        for line in Path(path).read_text(errors="replace").splitlines():
            if line.startswith("summary:") or line.startswith("totals:"):
                total = max(total, int(line.split()[1]))
    return total


def play(binary, full, x, under_callgrind=False, ready_only=False):
    """One game of one program; its figures (times in ms, CPU share, KiB, instructions)."""
    from zedix_e2e import Zedix, extents, wait_until
    from zedix_play import exercise, fill
    layout = Layout(full)
    workdir = Path(tempfile.mkdtemp(prefix="zedix-whiteboard-"))
    (workdir / "Eleves" / "TAVEX").mkdir(parents=True)
    (workdir / "Eleves" / "TAVEX" / "Lea").write_text("Ton niveau :\n1\nTes résultats :\n", encoding="utf-8")
    command = [str(binary)] + (["--plein-ecran"] if full else [])
    if under_callgrind:
        command = ["valgrind", "--tool=callgrind", "--collect-systime=no"] + command
    result = {}
    app = Zedix(name="whiteboard", binary=binary, command=command, workdir=workdir,
                speed=None if under_callgrind else SPEED)
    slow = 20 if under_callgrind else 1
    try:
        app.start()
        app.window(timeout=60 * slow)
        pid = app.program_pid() or app.proc.pid
        if under_callgrind:
            done = set()
            wait_for(lambda: x.pixel(*layout.at(8 + 200, 8 + 60)) != (0, 0, 0), 60 * slow, "the first frame", 0.05)
            app.wait_painted(timeout=30 * slow)
            result["startup_ir"] = callgrind_ir(workdir, pid, done)
        app.accessible(timeout=30 * slow)
        app.wait_painted(timeout=30 * slow)
        app.focus()
        app.choose("Lea", timeout=10 * slow)
        wait_until(lambda: app.is_sensitive("Jouer", "push button"), 10 * slow, "Jouer enabled")
        bx, by, bw, bh = extents(app.find("Jouer", "push button"))
        time.sleep(0.5)

        def ready():
            return x.pixel(*layout.at(*DIAGRAM_SPOT)) == NAVY and x.pixel(*layout.at(*GAUGE_SPOT)) == PURPLE

        before = set(glob.glob(str(workdir / "callgrind.out.*")))
        if under_callgrind:
            subprocess.run(["callgrind_control", "-z", str(pid)], check=True, stdout=subprocess.DEVNULL)
        started = x.click(bx + bw // 2, by + bh // 2)
        result["ready_ms"] = (wait_for(ready, 30 * slow, "the ready screen") - started) * 1000
        if under_callgrind:
            app.wait_painted(timeout=30 * slow)
            result["ready_ir"] = callgrind_ir(workdir, pid, before)
        if ready_only:
            return result
        wait_until(lambda: app.is_showing("Commencer", "push button"), 10 * slow, "the ready screen")
        app.focus()
        app.key("Return")
        wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 10 * slow, "the first exercise")
        find_boxes(app, layout)
        work = exercise(app)
        for box in ("Edit3", "Edit6", "Edit4", "Edit7", "Edit8", "Edit1"):
            fill(app, box, work[box])
        wait_until(lambda: app.box_text("Edit1") == str(work["Edit1"]), 10 * slow, "the answer typed")
        gx, gy = layout.at(GAUGE[0], GAUGE[1] + GAUGE[3] // 2)
        gw = lround(GAUGE[2] * layout.scale)
        score_row = x.row(gx, gy, gw)
        before = set(glob.glob(str(workdir / "callgrind.out.*")))
        if under_callgrind:
            subprocess.run(["callgrind_control", "-z", str(pid)], check=True, stdout=subprocess.DEVNULL)
        started = x.key("Return")
        result["right_ms"] = (wait_for(lambda: x.row(gx, gy, gw) != score_row, 30 * slow, "the score")
                              - started) * 1000
        if under_callgrind:
            time.sleep(1)
            result["right_ir"] = callgrind_ir(workdir, pid, before)
            before = set(glob.glob(str(workdir / "callgrind.out.*")))
            subprocess.run(["callgrind_control", "-z", str(pid)], check=True, stdout=subprocess.DEVNULL)
            time.sleep(10)
            result["idle_ir_per_s"] = callgrind_ir(workdir, pid, before) / 10
            return result
        time.sleep(1)  # past the pause after the answer
        cpu, started = cpu_seconds(pid), time.perf_counter()
        time.sleep(IDLE_S)
        result["idle_cpu"] = (cpu_seconds(pid) - cpu) / ((time.perf_counter() - started) * SPEED)
        assert app.dialog(timeout=60) == "C'est fini pour cette fois."
        app.close_dialog()
        wait_until(lambda: app.is_showing("Autre joueur", "push button"), 10, "the end panel")
        result["peak_kib"] = peak_kib(pid)
        return result
    finally:
        app.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def summary(label, plain, full, unit, scale=1.0, digits=1):
    a = [r * scale for r in plain]
    b = [r * scale for r in full]
    ratios = sorted(f / p for f, p in zip(b, a) if p)
    fmt = f"{{:.{digits}f}}"
    print(f"| {label} | {fmt.format(statistics.median(a))} {unit} | {fmt.format(statistics.median(b))} {unit} | "
          f"**{statistics.median(ratios):.2f}** ({ratios[0]:.2f}-{ratios[-1]:.2f}) |")


def run(args):
    binary = Path(args.binary or Path(args.build) / "zedix").resolve()
    x = X()
    rounds = {False: [], True: []}
    for _ in range(args.runs):
        for full in (False, True):
            rounds[full].append(play(binary, full, x, ready_only=args.ready_only))
    if args.runs:
        print_times(args, rounds)
    if args.callgrind:
        print_instructions(binary, x)


def print_times(args, rounds):
    print(f"{args.runs} rounds on a {SCREEN[0]}x{SCREEN[1]} screen, plain window then --plein-ecran in each; "
          f"load average {os.getloadavg()[0]:.1f} at the end")
    print()
    print("| measure | plain window | --plein-ecran | paired ratio (min-max) |")
    print("|---|---|---|---|")
    for key, label, unit, scale, digits in (("ready_ms", "ready screen", "ms", 1, 1),
                                           ("right_ms", "right answer to the frame", "ms", 1, 1),
                                           ("idle_cpu", "idle CPU in game", "%", 100, 3),
                                           ("peak_kib", "peak memory after the game", "MiB", 1 / 1024, 1)):
        if key not in rounds[False][0]:
            continue
        summary(label, [r[key] for r in rounds[False]], [r[key] for r in rounds[True]], unit, scale, digits)


def print_instructions(binary, x):
    counted = {full: play(binary, full, x, under_callgrind=True) for full in (False, True)}
    print()
    print("| instructions (callgrind) | plain window | --plein-ecran | ratio |")
    print("|---|---|---|---|")
    for key, label in (("startup_ir", "start-up to the first frame"), ("ready_ir", "ready screen"),
                       ("right_ir", "right answer to the frame"), ("idle_ir_per_s", "idle play, per second")):
        a, b = counted[False][key], counted[True][key]
        print(f"| {label} | {a / 1e6:.1f} M | {b / 1e6:.1f} M | {b / a:.2f} |")


def main():
    args = parse_args()
    if os.environ.get("ZEDIX_WHITEBOARD_CHILD") != "1":
        from zedix_e2e import start_x_server
        xvfb, display = start_x_server(*SCREEN)
        try:
            env = dict(os.environ, DISPLAY=display, ZEDIX_WHITEBOARD_CHILD="1")
            env.setdefault("LC_ALL", "fr_FR.UTF-8")
            return subprocess.run(["dbus-run-session", "--", sys.executable, __file__, *sys.argv[1:]],
                                  env=env).returncode
        finally:
            xvfb.terminate()
            xvfb.wait(5)
    os.environ.setdefault("ZEDIX_E2E_ARTIFACTS", tempfile.mkdtemp(prefix="zedix-whiteboard-logs-"))
    run(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
