#!/usr/bin/python3
"""The whiteboard's pictures, pixel for pixel: `zedix --plein-ecran` on a 3840x2160
screen against an earlier build of the program given by ZEDIX_REFERENCE (a path to
its zedix; one with the on-screen keypad, as the board shows it), each in an X server and a D-Bus session of its own. The entry screen,
the ready screen and the game screen just after a right answer (the score on the
gauge) are captured whole and compared, but for the exercise's numbers, which are
drawn anew in each run: the boxes of the Z and the question are left out. The
clock is slowed a hundredfold, so that the gauge shows the same tick in both runs
and the text cursor does not blink between captures.

Without ZEDIX_REFERENCE the comparison is skipped (said in the summary line):

    ZEDIX_REFERENCE=../other/build/zedix xvfb-run -a dbus-run-session -- \\
        /usr/bin/python3 tests/e2e/test_whiteboard.py
"""

import json
import math
import os
import subprocess
import sys
from pathlib import Path

from zedix_e2e import (ARTIFACTS, BINARY, EDIT_BOXES, Image, Skipped, Zedix, extents, main, screenshot,
                       start_x_server, test, wait_until)
from zedix_play import exercise, fill

SCREEN = (3840, 2160)
FORM = (779, 668)
MENU = 25
SLOW = 0.01
REFERENCE = os.environ.get("ZEDIX_REFERENCE")
# Client rectangles whose pixels follow the exercise drawn: the question's line.
QUESTION = (0, 590, 631, 42)
SHOTS = ("entry", "ready", "right")


def lround(value):
    return int(math.floor(value + 0.5))


SCALE = min(SCREEN[0] / FORM[0], SCREEN[1] / FORM[1])
# The board centres the form, with the keypad's column on its right in a build that
# has one (the same scale either way: the height decides it).
KEYPAD_COLUMN = 300
PLACES = [((SCREEN[0] - lround((FORM[0] + column) * SCALE)) // 2, (SCREEN[1] - lround(FORM[1] * SCALE)) // 2)
          for column in (0, KEYPAD_COLUMN)]
FORM_AT = PLACES[0]


def on_screen(x, y, width, height):
    """A rectangle of client pixels of the form, on the screen."""
    left, top = FORM_AT[0] + lround(x * SCALE), FORM_AT[1] + lround(MENU * SCALE) + lround(y * SCALE)
    return left, top, lround((x + width) * SCALE) - lround(x * SCALE), lround((y + height) * SCALE) - lround(y * SCALE)


def place_form(app):
    """Where this build puts the form on the board: the place of the two where the
    name box shows."""
    global FORM_AT
    for place in PLACES:
        FORM_AT = place
        app._boxes = {}
        try:
            find_boxes(app, ["Edit2"])
            return
        except AssertionError:
            pass
    raise AssertionError(f"the name box is at none of the form's places {PLACES}")


def find_boxes(app, names):
    """The text boxes showing at the scaled places of the layout."""
    wanted = {name: on_screen(*EDIT_BOXES[name]) for name in names}
    for node in app.nodes("text", showing_only=True):
        x, y, width, height = extents(node)
        for name, (left, top, w, h) in wanted.items():
            if abs(x - left) <= 2 and abs(y - top) <= 2 and abs(width - w) <= 2 and abs(height - h) <= 2:
                app._boxes[name] = node
    missing = set(names) - set(app._boxes)
    assert not missing, f"no text box at the scaled place of {sorted(missing)}"


def take_shots(binary, out):
    """In the child, on the 4K screen: the three captures, as raw RGB files in out."""
    with Zedix(name=f"whiteboard-{out.name}", binary=binary, command=[str(binary), "--plein-ecran"],
               speed=SLOW) as app:
        app.window(timeout=60)
        app.accessible(timeout=60)
        app.wait_painted(timeout=60)
        shots = {"entry": screenshot()}
        app.focus()
        place_form(app)
        app.register("Lea")
        app.choose("Lea")
        wait_until(lambda: app.is_sensitive("Jouer", "push button"), 20, "Jouer enabled")
        app.click_button("Jouer", timeout=20)
        wait_until(lambda: app.is_showing("Commencer", "push button"), 20, "the ready screen")
        app._boxes = {}
        find_boxes(app, ["Edit9", "Edit5", "Edit1", "Edit3", "Edit4", "Edit6", "Edit7", "Edit8"])
        app.wait_painted(timeout=60)
        shots["ready"] = screenshot()
        app.focus()
        app.key("Return")
        wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 20, "the first exercise")
        work = exercise(app)
        for box in ("Edit3", "Edit6", "Edit4", "Edit7", "Edit8", "Edit1"):
            fill(app, box, work[box])
        wait_until(lambda: app.box_text("Edit1") == str(work["Edit1"]), 20, "the answer typed")
        app.click_button("Vérifier", timeout=20)
        app.wait_painted(timeout=60)
        shots["right"] = screenshot()
        for name, image in shots.items():
            (out / f"{name}.rgb").write_bytes(image.rgb)
        print("RESULT " + json.dumps([shots["entry"].width, shots["entry"].height, FORM_AT]), flush=True)


def shots_of(binary, label):
    """Runs take_shots for one program in an X server of the whiteboard's size."""
    out = ARTIFACTS / f"whiteboard-{label}"
    out.mkdir(parents=True, exist_ok=True)
    xvfb, display = start_x_server(*SCREEN)
    try:
        done = subprocess.run(["dbus-run-session", "--", sys.executable, __file__, "--shots", str(binary), str(out)],
                              env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                              timeout=600, stdin=subprocess.DEVNULL)
    finally:
        xvfb.terminate()
        xvfb.wait(5)
    if done.returncode != 0 or "RESULT " not in done.stdout:
        tail = "\n".join((done.stdout + done.stderr).strip().splitlines()[-25:])
        raise AssertionError(f"{label} (status {done.returncode}):\n{tail}")
    width, height, form_at = json.loads(done.stdout.rsplit("RESULT ", 1)[1])
    return tuple(form_at), {name: Image(width, height, (out / f"{name}.rgb").read_bytes()) for name in SHOTS}


def masked(image, form_at, margin=4):
    """The capture with the exercise's numbers painted out."""
    global FORM_AT
    FORM_AT = form_at
    rgb = bytearray(image.rgb)
    for x, y, width, height in [on_screen(*box) for box in EDIT_BOXES.values()] + [on_screen(*QUESTION)]:
        for row in range(max(0, y - margin), min(image.height, y + height + margin)):
            start = (row * image.width + max(0, x - margin)) * 3
            end = (row * image.width + min(image.width, x + width + margin)) * 3
            rgb[start:end] = bytes(end - start)
    return Image(image.width, image.height, bytes(rgb))


@test
def the_whiteboard_shows_the_same_pixels_as_before():
    if not REFERENCE:
        raise Skipped("ZEDIX_REFERENCE (an earlier build's zedix) is not set")
    place_before, before = shots_of(Path(REFERENCE).resolve(), "before")
    place_now, now = shots_of(BINARY, "now")
    assert place_before == place_now, (f"the reference places the form at {place_before}, this build at "
                                       f"{place_now}: one has the keypad's column, the other not")
    differing = []
    for name in SHOTS:
        a, b = masked(before[name], place_now), masked(now[name], place_now)
        if a.rgb != b.rgb:
            a.save_png(ARTIFACTS / f"whiteboard-{name}-before.png")
            b.save_png(ARTIFACTS / f"whiteboard-{name}-now.png")
            count = sum(1 for i in range(0, len(a.rgb), 3) if a.rgb[i:i + 3] != b.rgb[i:i + 3])
            differing.append(f"{name}: {count} pixels")
    assert not differing, f"the whiteboard differs from the reference: {differing} (see {ARTIFACTS})"


if __name__ == "__main__":
    if sys.argv[1:2] == ["--shots"]:
        take_shots(Path(sys.argv[2]), Path(sys.argv[3]))
    else:
        main()
