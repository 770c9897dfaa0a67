"""A whole game as a screen reader client hears it (pyatspi events), the focus on each
screen, the focus ring measured on screenshots, and the high-contrast look's text
contrast measured in each state and under three colour-vision simulations."""

import os
import re
import shutil
import subprocess
import tempfile
import time

import pyatspi
from gi.repository import GLib

from zedix_e2e import ARTIFACTS, BINARY, EDIT_BOXES, MENU_HEIGHT, Zedix, main, skip, test, wait_until
import zedix_play as play

SPEED = 10  # a game of 300 s in 30 s

BOX_NAMES = {"Edit9": "Nombre de départ", "Edit6": "Premier saut", "Edit3": "Première dizaine",
             "Edit7": "Deuxième saut", "Edit4": "Deuxième dizaine", "Edit8": "Troisième saut",
             "Edit5": "Nombre d'arrivée", "Edit1": "Différence"}


class Listener:
    """What a screen reader receives: announcements and description changes, with the
    object they came from and whether it had the focus."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self._event, "object:announcement",
                                               "object:property-change:accessible-description")

    def _event(self, event):
        try:
            focused = event.source.getState().contains(pyatspi.STATE_FOCUSED)
            self.heard.append((event.type, event.source.name, focused, event.any_data))
        except Exception:  # an object gone meanwhile
            pass

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait_for(self, predicate, what, timeout=10):
        def found():
            self.pump()
            return predicate(self.said())
        return wait_until(found, timeout, what)

    def said(self):
        """The texts spoken for the focused object, as Orca 43 speaks a description
        change of the object with the focus; announcements counted once."""
        return [text for kind, _, focused, text in self.heard
                if kind.startswith("object:property-change") and focused and text]

    def announcements(self):
        return [text for kind, _, _, text in self.heard if kind == "object:announcement"]


def focused_name(app):
    for node in app.nodes(showing_only=True):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node.name
    return None


def wait_focus(app, name, what):
    wait_until(lambda: focused_name(app) == name, 5, f"the focus on {name!r} ({what})")


# --- colour measures -----------------------------------------------------------

def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


# Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
MACHADO = {
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}


def simulate(rgb, matrix):
    def to_linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    def to_srgb(c):
        c = min(1.0, max(0.0, c))
        return round(255 * (12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055))

    lin = [to_linear(c) for c in rgb]
    return tuple(to_srgb(sum(m * v for m, v in zip(row, lin))) for row in matrix)


def text_and_ground(image, box):
    """The background (the commonest colour) and the text (the commonest colour that
    differs most from it) inside a rectangle of a capture, in client pixels."""
    left, top, width, height = box
    counts = {}
    for y in range(top + MENU_HEIGHT, top + MENU_HEIGHT + height):
        for x in range(left, left + width):
            p = image.pixel(x, y)
            counts[p] = counts.get(p, 0) + 1
    ground = max(counts, key=counts.get)
    frequent = [p for p, n in counts.items() if n >= max(8, width * height // 400)]
    text = max(frequent, key=lambda p: contrast(p, ground))
    return text, ground


def worst_ratio(image, box):
    """The text/background ratio of a rectangle, the lowest of normal vision and the
    three simulations."""
    text, ground = text_and_ground(image, box)
    ratios = {"normal": contrast(text, ground)}
    for name, matrix in MACHADO.items():
        ratios[name] = contrast(simulate(text, matrix), simulate(ground, matrix))
    return min(ratios.items(), key=lambda item: item[1]), (text, ground)


# --- the game, heard -------------------------------------------------------------

@test
def a_whole_game_through_a_screen_reader():
    with Zedix(name="a11y-game", speed=SPEED) as app:
        listener = Listener()
        app.ready()
        # At start-up the pupil list has the keys, not the covered start number.
        wait_focus(app, "Nom du joueur", "start-up")
        app.register("Lea")
        app.choose("Lea")
        app.click_button("Jouer")
        wait_focus(app, "Commencer", "ready screen")
        listener.wait_for(lambda said: "Niveau 1. Appuie sur Commencer quand tu es prêt." in said, "the level")

        app.key("Return")  # the default button
        wait_focus(app, "Différence", "game screen")
        for box, name in BOX_NAMES.items():
            assert app.box(box).name == name, (box, app.box(box).name)
        answer = app.box("Edit1")
        labels = [r for r in answer.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
        assert labels and labels[0].getTarget(0).name.startswith("Combien pour aller de "), labels
        gauge = app.find("Score", "progress bar")
        assert gauge.queryValue().currentValue == 0

        work = play.exercise(app)
        question = f"Combien pour aller de {app.box_text('Edit9')} à {app.box_text('Edit5')} ?"
        listener.wait_for(lambda said: question in said, "the first question")

        # A wrong answer with a wrong first jump, then the right one.
        play.fill(app, "Edit6", work["Edit6"] + 1)
        for box in ("Edit3", "Edit4", "Edit7", "Edit8"):
            play.fill(app, box, work[box])
        play.answer(app, work, work["Edit1"] + 1, with_z=False)
        listener.wait_for(lambda said: "Faux. Le premier saut ne va pas." in said, "the wrong answer")
        play.answer(app, work, work["Edit1"], with_z=False)
        listener.wait_for(lambda said: "Juste ! Tu as 1 point. Mais dans le Z, le premier saut ne va pas." in said,
                          "the right answer")
        assert play.next_exercise_or_end(app)
        wait_until(lambda: gauge.queryValue().currentValue == 1, 5, "the score as the gauge's value")
        assert gauge.description.startswith("Temps écoulé : "), gauge.description
        question = f"Combien pour aller de {app.box_text('Edit9')} à {app.box_text('Edit5')} ?"
        listener.wait_for(lambda said: question in said, "the next question")

        # The clock runs out: the message, then the end panel with the outcome.
        wait_until(lambda: app.open_dialog() is not None, 60, "the end of the game")
        app.close_dialog()
        wait_focus(app, "Continuer", "end panel")
        outcome = "Fin de la partie : 1 point. Pas assez de points. Tu restes au niveau 1."
        listener.wait_for(lambda said: outcome in said, "the end panel's outcome")
        assert outcome in listener.announcements(), listener.announcements()

        app.click_button("Autre joueur")
        wait_focus(app, "Nom du joueur", "after Autre joueur")
        app.capture("a11y-game-end")


# --- the focus ring --------------------------------------------------------------

def ring_ratio(focused, unfocused, box, ground):
    """The ring along the left edge of a control at mid-height: its width (the run of
    its colour from the control's edge, part of which may have been dark already)
    and its contrast against the control's background."""
    left, top, width, height = box
    y = top + height // 2 + MENU_HEIGHT
    changed = [x for x in range(left, left + 8) if focused.pixel(x, y) != unfocused.pixel(x, y)]
    if not changed:
        return 0, None, 0
    colour = focused.pixel(changed[0], y)
    run = 0
    while focused.pixel(left + run, y) == colour:
        run += 1
    return run, colour, contrast(colour, ground)


@test
def the_focus_ring_is_wide_and_stands_out():
    with Zedix(name="a11y-ring") as app:
        app.ready()
        app.register("Lea")
        app.choose("Lea")
        app.click_button("Jouer")
        wait_focus(app, "Commencer", "ready screen")
        commence = (223, 47, 214, 121)
        time.sleep(0.3)
        with_ring = app.capture("a11y-ring-commencer")
        # The start number's box, read-only, by a click: it takes the focus.
        app.click_node(app.box("Edit9"))
        wait_focus(app, "Nombre de départ", "click on the start number")
        time.sleep(0.3)
        on_edit9 = app.capture("a11y-ring-edit9")
        width, colour, ratio = ring_ratio(with_ring, on_edit9, commence, (0, 0, 255))
        assert width >= 2 and ratio >= 3, f"Commencer: {width} px of {colour}, {ratio:.2f}:1 on blue"
        width, colour, ratio = ring_ratio(on_edit9, with_ring, EDIT_BOXES["Edit9"], (248, 237, 24))
        assert width >= 2 and ratio >= 3, f"Edit9: {width} px of {colour}, {ratio:.2f}:1 on yellow"
        # Nothing else changed between the two pictures but the two rings.
        diff = [(x, y) for y in range(0, 668, 2) for x in range(0, 779, 2)
                if with_ring.pixel(x, y) != on_edit9.pixel(x, y)
                and not any(bx - 4 <= x < bx + bw + 4 and by + MENU_HEIGHT - 4 <= y < by + bh + MENU_HEIGHT + 4
                            for bx, by, bw, bh in (commence, EDIT_BOXES["Edit9"]))]
        assert not diff, f"pixels changed outside the two controls: {diff[:5]}"


# --- the high-contrast look ----------------------------------------------------------

@test
def the_high_contrast_look_reads_in_every_state_and_for_every_eye():
    with Zedix(name="a11y-contrast", speed=SPEED, command=[str(BINARY), "--contraste"]) as app:
        app.ready()
        states = {"entry": app.capture("a11y-contrast-entry")}
        app.register("Lea")
        app.choose("Lea")
        app.click_button("Jouer")
        wait_focus(app, "Commencer", "ready screen")
        time.sleep(0.3)
        states["ready"] = app.capture("a11y-contrast-ready")
        app.key("Return")
        wait_focus(app, "Différence", "game screen")
        work = play.exercise(app)
        play.fill(app, "Edit6", work["Edit6"] + 1)
        play.answer(app, work, work["Edit1"] + 1, with_z=False)
        wait_until(lambda: app.box("Edit6").description.endswith("Faux."), 5, "the wrong jump")
        time.sleep(0.3)
        states["wrong"] = app.capture("a11y-contrast-wrong")

        checks = [  # state, what, rectangle in client pixels (inside the frame)
            ("entry", "pupil list", (8 + 41 + 4, 8 + 364 + 6, 200, 36)),
            ("entry", "name box", (8 + 41 + 4, 8 + 156 + 4, 200, 28)),
            ("entry", "Jouer, disabled", (8 + 133 + 8, 8 + 431 + 20, 90, 50)),
            ("ready", "Commencer, focused", (223 + 10, 47 + 30, 190, 60)),
            ("ready", "Vérifier, disabled", (631 + 7 + 8, 504 + 12 + 10, 105, 32)),
            ("ready", "answer box, open", (268 + 20, 493 + 8, 84, 55)),
            ("ready", "start number, read-only", (76 + 8, 151 + 6, 78, 38)),
            ("ready", "question", (20, 593, 420, 35)),
            ("ready", "score on the gauge", (640 + 20, 77 + 160, 80, 100)),
            ("wrong", "first jump, wrong", (296 + 8, 170 + 8, 54, 31)),
            ("wrong", "second jump, open", (296 + 8, 271 + 8, 54, 31)),
            ("wrong", "answer box, wrong and focused", (268 + 12, 493 + 8, 100, 55)),
        ]
        failures = []
        for state, what, box in checks:
            (vision, ratio), pair = worst_ratio(states[state], box)
            print(f"  {state:6} {what:32} {ratio:5.2f}:1 at worst ({vision}), text/ground {pair}")
            if ratio < 4.5:
                failures.append(f"{what} ({state}): {ratio:.2f}:1 under {vision}")
        assert not failures, failures

        # Wrong and open differ in greyscale: the wrong box has a thick dark border.
        wrong, open_ = states["wrong"], states["wrong"]
        grey = lambda p: round(luminance(p), 2)
        left, top, w, h = EDIT_BOXES["Edit6"]
        mid = top + h // 2 + MENU_HEIGHT
        band_wrong = [grey(wrong.pixel(x, mid)) for x in range(left + 2, left + 8)]
        left7, top7 = EDIT_BOXES["Edit7"][:2]
        mid7 = top7 + h // 2 + MENU_HEIGHT
        band_open = [grey(open_.pixel(x, mid7)) for x in range(left7 + 2, left7 + 8)]
        assert band_wrong.count(0.0) >= 4 and band_open.count(0.0) <= 1, (band_wrong, band_open)

        # A right answer: the answer box turns light on dark until the next exercise.
        play.fill(app, "Edit1", work["Edit1"])
        app.key("Return")
        right = app.capture("a11y-contrast-right")
        if app.box_text("Edit1") == str(work["Edit1"]):  # still the pause, not the next exercise
            text, ground = text_and_ground(right, (268 + 20, 493 + 8, 84, 55))
            assert luminance(ground) < 0.05 and contrast(text, ground) >= 4.5, (text, ground)


# --- Orca, when it is installed ------------------------------------------------------

@test
def orca_speaks_the_judgements():
    """Orca with its speech written to its debug log, through the start of a game; the
    transcript is kept as an artefact."""
    if not shutil.which("orca"):
        skip("orca is not installed")
    home = tempfile.mkdtemp(prefix="zedix-orca-")
    debug = ARTIFACTS / "a11y-orca-debug.log"
    env = dict(os.environ, HOME=home)
    orca = subprocess.Popen(["orca", f"--debug-file={debug}"], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    transcript = []
    try:
        time.sleep(4)  # Orca writes its log at exit: nothing tells when it listens
        if orca.poll() is not None:
            skip(f"orca ended at once (status {orca.returncode})")
        with Zedix(name="a11y-orca", speed=SPEED) as app:
            listener = Listener()  # to know when the program has spoken
            app.ready()
            app.register("Lea")
            app.choose("Lea")
            app.click_button("Jouer")
            wait_focus(app, "Commencer", "ready screen")
            app.key("Return")
            wait_focus(app, "Différence", "game screen")
            work = play.exercise(app)
            play.answer(app, work, work["Edit1"] + 1, with_z=False)
            listener.wait_for(lambda said: any(s.startswith("Faux.") for s in said), "the wrong answer")
            play.answer(app, work, work["Edit1"], with_z=False)
            listener.wait_for(lambda said: any(s.startswith("Juste !") for s in said), "the right answer")
            time.sleep(2)  # for Orca to speak it
    finally:
        orca.terminate()
        try:
            orca.wait(10)
        except subprocess.TimeoutExpired:
            orca.kill()
        shutil.rmtree(home, ignore_errors=True)
        if debug.exists():
            transcript = re.findall(r"SPEECH OUTPUT: '(.*?)'", debug.read_text(errors="replace"))
            (ARTIFACTS / "a11y-orca-transcript.txt").write_text("\n".join(transcript) + "\n")
    for expected in ("Faux.", "Juste ! Tu as 1 point."):
        assert any(line.startswith(expected) for line in transcript), f"Orca never said {expected!r}"


if __name__ == "__main__":
    raise SystemExit(main())
