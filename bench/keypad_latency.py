#!/usr/bin/python3
"""A key of the on-screen keypad against the same key on the keyboard: the time from
the input reaching the X server to the next frame that shows it in the answer box.

`zedix --tactile` on a 1280x800 screen, a game started, the answer box tapped. Each
round types a "5" and takes it away again, once with the keyboard (XTEST key press
and release of 5, then BackSpace) and once with the keypad (XTEST click on the key
"5", then on "Effacer"), in alternation, and times each "5" from just before the
fake input that acts is sent (a click's release, which is when a button acts; a
key's press) to the first change of the answer box's pixels, read straight from the
X server.
Prints the medians and the paired ratio (median over rounds of tap / press).

    /usr/bin/python3 bench/keypad_latency.py [--build build] [--runs 200]

Runs itself in a virtual X server (Xvfb) unless --display is given (1280x800).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from zedix_e2e import start_x_server  # noqa: E402

REPO = Path(__file__).resolve().parents[1]
SCREEN = (1280, 800)
WINDOW = (779 + 300, 668)
MENU = 25
# Client points of the form (below the menu bar).
COMBO_TEXT = (8 + 41 + 220, 8 + 364 + 24)  # after the end of its text
JOUER = (8 + 133 + 54, 8 + 431 + 46)
COMMENCER = (223 + 107, 47 + 60)
ANSWER = (268 + 62, 493 + 35)
KEY_5 = (779 + 8 + 96 + 42, 8 + 127 + 96 + 42)
KEY_ERASE = (779 + 8 + 96 + 90, 8 + 127 + 288 + 42)


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(REPO / "build"), help="build tree holding zedix")
    parser.add_argument("--runs", type=int, default=200, help="timed rounds")
    parser.add_argument("--warmup", type=int, default=10, help="untimed rounds first")
    parser.add_argument("--display", help="an X server of 1280x800 already running")
    return parser.parse_args()


class Driver:
    def __init__(self):
        from Xlib import X, XK, display
        from Xlib.ext import xtest
        self.X, self.xtest = X, xtest
        self.display = display.Display()
        self.root = self.display.screen().root
        self.origin = ((SCREEN[0] - WINDOW[0]) // 2, (SCREEN[1] - WINDOW[1]) // 2 + MENU)
        self.keycode = {name: self.display.keysym_to_keycode(XK.string_to_keysym(name))
                        for name in ("5", "BackSpace", "n", "a")}
        left, top = self.at(ANSWER)
        self.box = (left - 30, top - 25, 60, 50)

    def at(self, point):
        return self.origin[0] + point[0], self.origin[1] + point[1]

    def move(self, point):
        x, y = self.at(point)
        self.xtest.fake_input(self.display, self.X.MotionNotify, x=x, y=y)
        self.display.sync()

    def press_button(self, point):
        self.move(point)
        self.xtest.fake_input(self.display, self.X.ButtonPress, 1)
        self.display.sync()

    def release_button(self):
        self.xtest.fake_input(self.display, self.X.ButtonRelease, 1)
        self.display.sync()

    def click(self, point):
        self.press_button(point)
        self.release_button()

    def key(self, name):
        self.xtest.fake_input(self.display, self.X.KeyPress, self.keycode[name])
        self.display.sync()
        self.xtest.fake_input(self.display, self.X.KeyRelease, self.keycode[name])
        self.display.sync()

    def box_pixels(self):
        x, y, w, h = self.box
        return self.root.get_image(x, y, w, h, self.X.ZPixmap, 0xFFFFFFFF).data

    def time_change(self, act, prepare=None, timeout=5):
        """From just before `act` sends its input to the first changed pixel of the box;
        `prepare` runs before, untimed (a click's press: a button acts on its release)."""
        before = self.box_pixels()
        if prepare:
            prepare()
        # Both inputs find the program idle, the pressed key drawn: a finger rests on a
        # key longer than that, and a program woken from idle pays the same for both.
        time.sleep(0.02)
        started = time.perf_counter()
        act()
        while self.box_pixels() == before:
            if time.perf_counter() - started > timeout:
                raise RuntimeError("the answer box did not change")
        return time.perf_counter() - started


def main():
    args = parse_args()
    xvfb = None
    if args.display:
        os.environ["DISPLAY"] = args.display
    else:
        xvfb, os.environ["DISPLAY"] = start_x_server(*SCREEN)
    workdir = tempfile.mkdtemp(prefix="zedix-bench-")
    (Path(workdir) / "Eleves" / "TAVEX").mkdir(parents=True)
    (Path(workdir) / "Eleves" / "TAVEX" / "ana").write_text("Ton niveau :\n1\nTes résultats :\n")
    env = {k: v for k, v in os.environ.items() if k not in ("GTK_MODULES", "LD_PRELOAD")}
    env["NO_AT_BRIDGE"] = "1"
    env.setdefault("LC_ALL", "fr_FR.UTF-8")
    proc = subprocess.Popen([str(Path(args.build).resolve() / "zedix"), "--tactile"], cwd=workdir, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pressed, tapped = [], []
    try:
        d = Driver()
        time.sleep(3)  # drawn and idle
        d.click(COMBO_TEXT)  # the pupil's name typed into the list's field
        for _ in range(12):
            d.key("BackSpace")
        for k in ("a", "n", "a"):
            d.key(k)
        time.sleep(0.5)
        d.click(JOUER)
        time.sleep(0.5)
        d.click(COMMENCER)
        time.sleep(0.5)
        d.click(ANSWER)  # the answer box tapped: its "0" selected
        time.sleep(0.3)
        d.time_change(lambda: d.key("5"))
        for round_ in range(args.warmup + args.runs):
            d.time_change(lambda: d.key("BackSpace"))
            by_key = d.time_change(lambda: d.key("5"))
            d.time_change(lambda: d.click(KEY_ERASE))
            by_tap = d.time_change(d.release_button, prepare=lambda: d.press_button(KEY_5))
            if round_ >= args.warmup:
                pressed.append(by_key)
                tapped.append(by_tap)
            if proc.poll() is not None:
                raise RuntimeError("zedix ended")
    finally:
        proc.terminate()
        proc.wait(5)
        subprocess.run(["rm", "-rf", workdir])
        if xvfb:
            xvfb.terminate()
            xvfb.wait(5)

    def ms(values):
        return f"{statistics.median(values) * 1000:.2f} ({min(values) * 1000:.2f}-{max(values) * 1000:.2f})"

    ratios = sorted(t / p for t, p in zip(tapped, pressed))
    quart = statistics.quantiles(ratios, n=4)
    print(f"{args.runs} rounds, each a key press and a tap on the keypad; medians (min-max)")
    print()
    print("| input | to the next frame (ms) |")
    print("|---|---|")
    print(f"| key 5 on the keyboard | {ms(pressed)} |")
    print(f"| key \"5\" of the keypad | {ms(tapped)} |")
    print()
    print(f"tap over press, paired: {statistics.median(ratios):.2f} (quartiles {quart[0]:.2f}-{quart[2]:.2f}); "
          "goal 1.2")


if __name__ == "__main__":
    sys.exit(main())
