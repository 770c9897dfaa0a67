#!/usr/bin/python3
"""The window on every screen, from a netbook to the class's whiteboard: each size in an
X server of its own, with and without --plein-ecran. On each: the window's rectangle,
every control inside the screen, a pupil registered and chosen, the ready screen, and
screenshots kept. Whole games, by mouse and keyboard, at 1024x600 (the form shrunk),
1920x1080 and 3840x2160 on the full screen (the form grown 1.6 and 3.2 times); the
figures of the Z measured at twice their size against the plain window. The command
line's help and refusals too."""

import json
import math
import os
import subprocess
import sys
import time

from zedix_e2e import (ARTIFACTS, BINARY, Image, Screen, Zedix, extents, main, screenshot, test,
                       wait_until)
from zedix_play import exercise, fill

FORM = (779, 668)
KEYPAD_WIDTH = 300  # the keypad's column, on the form's right with --plein-ecran
MENU_HEIGHT = 25
BACKGROUND = (249, 174, 255)  # the window's own colour, which the margins take
SPEED = 30  # a level-1 game lasts 10 s
GAME_S = 100 * 3 / SPEED
# Edit9 (the start number, "67" until the first exercise), in client pixels.
EDIT9 = (76, 151, 95, 50)
YELLOW_GREEN = 237  # green of Edit9's yellow; its maroon figures have none


def lround(value):
    return int(math.floor(value + 0.5))


class Layout:
    """Where the form lies on the screen and at what scale, worked out as the window
    is meant to be placed: the layout's own where it fits, shrunk inside the screen
    where it does not, the largest fitting factor centred with --plein-ecran, the form
    and the keypad beside it together."""

    def __init__(self, screen, full):
        w, h = screen.width, screen.height
        fits = FORM[0] <= w and FORM[1] <= h
        form_width = FORM[0] + (KEYPAD_WIDTH if full else 0)
        self.scale = 1.0 if fits and not full else min(w / form_width, h / FORM[1])
        self.size = (self.px(form_width), self.px(FORM[1]))
        if full:
            self.window = (0, 0, w, h)
            self.form = ((w - self.size[0]) // 2, (h - self.size[1]) // 2)
        else:
            x, y = (w - self.size[0]) // 2, (h - self.size[1]) // 2
            self.window = (x, y) + self.size
            self.form = (x, y)

    def px(self, value):
        return lround(value * self.scale)

    def client(self, x, y, width=0, height=0):
        """A rectangle of client pixels on the screen."""
        left, top = self.form[0] + self.px(x), self.form[1] + self.px(MENU_HEIGHT) + self.px(y)
        return left, top, self.px(x + width) - self.px(x), self.px(y + height) - self.px(y)


def program(name, full, speed=None):
    """The program to run (started by `with`), with --plein-ecran when asked."""
    return Zedix(name=name, speed=speed, command=[str(BINARY), "--plein-ecran"] if full else None)


def check_window(app, screen, layout, label):
    """The window's rectangle, the form's colour in the margins, and every control
    inside the screen and the form."""
    # Capturing a 4K screen takes a while on a loaded machine: more time to settle.
    app.window()
    app.accessible()
    app.wait_painted(timeout=40)
    app.focus()
    geometry = app.geometry()
    assert geometry == layout.window, f"{label}: window {geometry}, expected {layout.window}"
    check_inside(app, screen, layout, label)
    image = screenshot()
    if layout.form != layout.window[:2]:
        for x, y in ((2, 2), (screen.width - 3, screen.height - 3)):
            assert image.pixel(x, y) == BACKGROUND, f"{label}: margin at {(x, y)} is {image.pixel(x, y)}"
    return image


def check_inside(app, screen, layout, label):
    """Every control that shows lies inside the screen and inside the form."""
    fx, fy = layout.form
    fw, fh = layout.size
    outside, seen = [], set()
    for node in app.nodes(showing_only=True):
        role = node.getRoleName()
        if role in ("menu item", "table cell", "table column header", "scroll bar", "filler",
                    "viewport", "scroll pane", "window", "frame", "unknown"):
            continue
        x, y, width, height = extents(node)
        if width <= 0 or height <= 0 or (x, y, width, height) == layout.window:
            continue  # the window itself, and on the full screen the stage the form lies on
        seen.add(role)
        if x < fx or y < fy or x + width > fx + fw or y + height > fy + fh \
                or x + width > screen.width or y + height > screen.height:
            outside.append(f"{role} {node.name!r} at {(x, y, width, height)}")
    assert not outside, f"{label}: outside the form or the screen: {outside}"
    assert {"push button", "text", "label"} <= seen, f"{label}: only {seen} seen"


def register_choose_and_ready(app, layout, pupil):
    """Registers a pupil (double click, typing, a click on "Inscrire"), chooses it and
    opens the ready screen with "Jouer": the edit boxes found by their scaled places."""
    app._boxes = {}
    places = {"Edit2": (8 + 41, 8 + 156, 288, 37)}
    find_boxes(app, layout, places)
    app.register(pupil)  # the boxes are found at their scaled places above
    app.choose(pupil)
    wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, "Jouer enabled")
    app.click_button("Jouer")
    wait_until(lambda: app.is_showing("Commencer", "push button"), 5, "the ready screen")
    app._boxes = {}
    find_boxes(app, layout, {"Edit9": EDIT9, "Edit5": (496, 426, 95, 50), "Edit1": (268, 493, 124, 71),
                             "Edit3": (496, 194, 95, 47), "Edit4": (76, 341, 95, 47),
                             "Edit6": (296, 170, 70, 47), "Edit7": (296, 271, 70, 47),
                             "Edit8": (296, 392, 70, 47)})


def find_boxes(app, layout, places):
    """The text boxes showing nearest the scaled places of the layout."""
    wanted = {name: layout.client(*place) for name, place in places.items()}
    for node in app.nodes("text", showing_only=True):
        x, y, width, height = extents(node)
        for name, (left, top, w, h) in wanted.items():
            if abs(x - left) <= 2 and abs(y - top) <= 2 and abs(width - w) <= 2 and abs(height - h) <= 2:
                app._boxes[name] = node
    missing = set(places) - set(app._boxes)
    assert not missing, f"no text box at the scaled place of {sorted(missing)}"


def figures(image, layout):
    """The height of the figures' ink in Edit9, to a fraction of a pixel (each row counts
    for its darkest pixel's share of ink, so the antialiased top and bottom rows count
    in part at any size), and how many pixels the edges of their strokes blend over:
    along each row, the pixels between the yellow and the maroon at each crossing, the
    median of them all (curves and slants make a few long ones)."""
    left, top, width, height = layout.client(*EDIT9)
    ink, edges = 0.0, []
    for y in range(top + 3, top + height - 3):
        greens = [image.pixel(x, y)[1] for x in range(left + 3, left + width - 3)]
        ink += min(1.0, max(0.0, (YELLOW_GREEN - min(greens)) / YELLOW_GREEN))
        side, between = None, 0
        for g in greens:
            now = "ground" if g >= YELLOW_GREEN - 40 else "ink" if g <= 40 else None
            if now is None:
                between += 1
                continue
            if side is not None and now != side:
                edges.append(between)
            side, between = now, 0
    edges.sort()
    return round(ink, 2), (edges[len(edges) // 2] if edges else 99)


def ring_run(image, layout, place, colour):
    """How many pixels of the ring's colour run in from the left edge of a control,
    at mid-height: the focus ring's width there."""
    left, top, width, height = layout.client(*place)
    y, run = top + height // 2, 0
    while run < width // 2 and image.pixel(left + run, y) == colour:
        run += 1
    return run


def check_ring(image, layout, place, colour, base, label):
    """The focus ring as wide as at the layout's size, times the scale."""
    wanted = max(base, math.ceil(base * layout.scale - 1e-9))
    run = ring_run(image, layout, place, colour)
    assert run >= wanted, f"{label}: focus ring {run} px wide on {place}, not {wanted}"


def play_a_game(app, layout, label):
    """Starts with Enter (the default button), answers one exercise in full by mouse and
    keyboard, lets the clock run out, reads the end panel, then goes back to the entry
    screen with "Autre joueur" and quits through the menu."""
    app.focus()
    app.key("Return")
    wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 5, "the first exercise")
    # The answer box has the focus: a black ring on its white.
    time.sleep(0.3)
    check_ring(screenshot(), layout, (268, 493, 124, 71), (0, 0, 0), 2, label)
    work = exercise(app)
    for box in ("Edit3", "Edit6", "Edit4", "Edit7", "Edit8"):
        fill(app, box, work[box])
    fill(app, "Edit1", work["Edit1"])
    wait_until(lambda: app.box_text("Edit1") == str(work["Edit1"]), 5, "the answer typed")
    app.click_button("Vérifier")
    assert app.dialog(timeout=GAME_S + 20) == "C'est fini pour cette fois."
    app.capture(f"screens-{label}-message")
    app.close_dialog()
    wait_until(lambda: app.is_showing("Autre joueur", "push button"), 5, "the end panel")
    screenshot().save_png(ARTIFACTS / f"screens-{label}-end.png")
    outcome = [n for n in app.label_texts(showing_only=True) if "Tu passes" in n or "Tu restes" in n]
    assert outcome, f"{label}: no outcome on the end panel"
    app.click_button("Autre joueur")
    wait_until(lambda: app.is_showing("Inscrire", "push button"), 5, "the entry screen again")
    pupil_file = (app.workdir / "Eleves" / "TAVEX").iterdir().__next__().read_text(encoding="utf-8")
    assert len(pupil_file.splitlines()) >= 2, f"{label}: the game was not recorded: {pupil_file!r}"
    app.menu_command("Fichier", "Quitter")
    assert app.wait_exit(10) == 0


SIZES = [(1024, 600), (1366, 768), (1920, 1080), (3840, 2160)]
GAMES = {(1024, 600, False), (1920, 1080, True), (3840, 2160, True)}
measured = {}  # label: (figure height, blur, scale)


def label_of(width, height, full):
    return f"{width}x{height}" + ("-plein-ecran" if full else "")


def one_screen(width, height, full, game, pupil):
    """One run of the program on the X server of DISPLAY, of that size: what the tests
    check, and the figures' measure for the parent."""
    label = label_of(width, height, full)
    screen = Screen(width, height)
    layout = Layout(screen, full)
    with program(f"screens-{label}", full, SPEED if game else None) as app:
        image = check_window(app, screen, layout, label)
        image.save_png(ARTIFACTS / f"screens-{label}-entry.png")
        if not full and layout.scale == 1.0:
            (ARTIFACTS / f"screens-{label}-window.rgb").write_bytes(image.crop(*layout.window).rgb)
        register_choose_and_ready(app, layout, pupil)
        app.wait_painted(timeout=40)
        check_inside(app, screen, layout, label)
        question = [n for n in app.label_texts(showing_only=True) if n.startswith("Combien pour aller de")]
        assert question, f"{label}: the question does not show"
        ready = screenshot()
        ready.save_png(ARTIFACTS / f"screens-{label}-ready.png")
        # "Commencer" has the focus: a white ring on its blue.
        check_ring(ready, layout, (223, 47, 214, 121), (255, 255, 255), 3, label)
        result = figures(ready, layout) + (layout.scale,)
        if game:
            play_a_game(app, layout, label)
    return result


def in_own_session(width, height, full, game=False, pupil="Lea"):
    """Runs one_screen in an X server of that size and a D-Bus session of its own, so
    that the accessibility bus and its registry start on that screen's server and end
    with it."""
    with Screen(width, height):
        done = subprocess.run(
            ["dbus-run-session", "--", sys.executable, __file__, "--screen", str(width), str(height),
             "1" if full else "0", "1" if game else "0", pupil],
            capture_output=True, text=True, timeout=400, stdin=subprocess.DEVNULL)
    out = done.stdout
    if done.returncode != 0 or "RESULT " not in out:
        lines = [line for line in (out + done.stderr).strip().splitlines() if "dbus-daemon" not in line]
        tail = "\n".join(lines[-25:])
        raise AssertionError(f"{label_of(width, height, full)} (status {done.returncode}):\n{tail}")
    result = tuple(json.loads(out.rsplit("RESULT ", 1)[1]))
    measured[label_of(width, height, full)] = result
    return result


for size in SIZES:
    for full in (False, True):
        def case(size=size, full=full):
            in_own_session(size[0], size[1], full, game=(size[0], size[1], full) in GAMES)
        case.__name__ = f"window_at_{size[0]}x{size[1]}" + ("_plein_ecran" if full else "")
        test(case)


@test
def the_form_at_twice_its_size_draws_its_figures_at_twice_their_height():
    # The form's size with its keypad twice over: the full screen scales by 2 exactly.
    height, blur, scale = in_own_session(2 * (FORM[0] + KEYPAD_WIDTH), 2 * FORM[1], True, pupil="Tom")
    assert scale == 2.0
    one, one_blur, _ = measured["1366x768"]
    assert one > 15, f"figures of {one} px at 1x"
    # The font's hinting fits each size's outlines to whole pixels: the 1x figures may
    # come out up to a pixel short of the font's own height, a shortfall that doubles
    # at 2x. A stretched 1x picture would be exactly twice as tall, but blurred.
    assert abs(height - 2 * one) <= 2, f"figures {height} px tall at 2x, {one} px at 1x"
    # Edges of a stroke laid out at the size blend over a pixel or two, not four.
    assert blur <= 2, f"strokes blurred over {blur} px at 2x (1x: {one_blur})"


@test
def where_the_form_fits_the_window_is_the_same_on_every_screen():
    # The plain window on 1366x768, 1920x1080 and 3840x2160: one picture below the menu
    # bar. The menu's titles are in the toolkit's default font, given in points, whose
    # pixels follow the resolution that Xvfb derives from the size of its screen.
    labels = ["1366x768", "1920x1080", "3840x2160"]
    client = 3 * FORM[0] * MENU_HEIGHT
    shots = {label: (ARTIFACTS / f"screens-{label}-window.rgb").read_bytes() for label in labels}
    assert len(shots[labels[0]]) == 3 * FORM[0] * FORM[1]
    for label in labels[1:]:
        if shots[label][client:] != shots[labels[0]][client:]:
            for other in (labels[0], label):
                Image(FORM[0], FORM[1], shots[other]).save_png(ARTIFACTS / f"screens-{other}-window.png")
            raise AssertionError(f"the window at {label} differs from the one at {labels[0]}")


@test
def the_figures_grow_with_the_form():
    one = measured["1366x768"][0]
    for label, (height, blur, scale) in measured.items():
        # Up to a pixel of hinting at 1x, grown with the form, and one at the size.
        assert abs(height - scale * one) <= scale + 1, \
            f"{label}: figures {height} px at scale {scale:.3f}, {one} px at 1x"


@test
def help_in_french_and_unknown_options_refused():
    shown = subprocess.run([str(BINARY), "--help"], capture_output=True, text=True, timeout=10,
                           env={**os.environ, "DISPLAY": ""})
    assert shown.returncode == 0 and shown.stdout.startswith("Utilisation : zedix"), shown
    assert "--plein-ecran" in shown.stdout and "--contraste" in shown.stdout
    for wrong in (["--plein-ecran", "--fenetre"], ["Léa"]):
        refused = subprocess.run([str(BINARY), *wrong], capture_output=True, text=True, timeout=10)
        assert refused.returncode == 2, f"{wrong}: status {refused.returncode}"
        assert refused.stdout == ""
        assert refused.stderr.startswith("zedix : ") and "Utilisation : zedix" in refused.stderr, refused.stderr


if __name__ == "__main__":
    if sys.argv[1:2] == ["--screen"]:
        w, h, full, game, pupil = sys.argv[2:7]
        found = one_screen(int(w), int(h), full == "1", game == "1", pupil)
        print("RESULT " + json.dumps(found), flush=True)
        raise SystemExit(0)
    raise SystemExit(main())
