"""A whole game as a screen reader client hears it (pyatspi events), the focus on each
screen, the focus ring measured on screenshots, and the high-contrast look's text
contrast measured in each state and under three colour-vision simulations."""

import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import gi
import pyatspi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib

from zedix_e2e import (ARTIFACTS, BINARY, EDIT_BOXES, MENU_HEIGHT, Zedix, main, run, skip, test, wait_until,
                       window_geometry)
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

HELP_EDIT1 = "Ta réponse : combien pour aller du nombre de départ au nombre d'arrivée. Entrée pour vérifier."
TIME_LEFT = ("Il reste la moitié du temps.", "Il reste peu de temps.")


def has_state(node, state):
    node.clearCache()
    return node.getState().contains(state)


def value_text(node):
    """The text that reads a value, where the object gives one (AT-SPI 2.46)."""
    return Atspi.Value.get_text(node)


def points_object(app):
    """The score, inside the time's gauge: an object of its own that reads in points."""
    found = [n for n in app.nodes() if (n.name or "").startswith("Points : ")]
    assert found, "no points object"
    return found[0]


def try_register(app, listener, name, expected):
    """Types a name and presses "Inscrire"; waits for what a screen reader is told."""
    app.double_click_box("Edit2")
    if name:
        app.type_text(name)
        wait_until(lambda: app.box_text("Edit2") == name, 5, f"{name!r} in the name box")
    app.click_button("Inscrire")
    listener.wait_for(lambda _: expected in listener.announcements(), f"{expected!r} after registering {name!r}")


@test
def a_whole_game_through_a_screen_reader():
    with Zedix(name="a11y-game", speed=SPEED) as app:
        listener = Listener()
        app.ready()
        # At start-up the pupil list has the keys, not the covered start number.
        wait_focus(app, "Nom du joueur", "start-up")
        app.register("Lea")
        listener.wait_for(lambda _: "Lea est dans la liste des joueurs." in listener.announcements(),
                          "the registration")
        for name, expected in (("Lea", "Ce nom existe déjà."),
                               ("a/b", "Un nom ne peut pas contenir de barre oblique."),
                               ("", "Écris d'abord ton nom dans la case.")):
            try_register(app, listener, name, expected)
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
        # Time and points: two things, the points never a share of anything.
        clock = app.find("Temps", "progress bar")
        points = points_object(app)
        assert points.getRoleName() != "progress bar", points.getRoleName()
        assert value_text(points) == "0 point sur 10", value_text(points)
        times = [clock.queryValue().currentValue]

        work = play.exercise(app)
        question = f"Combien pour aller de {app.box_text('Edit9')} à {app.box_text('Edit5')} ?"
        listener.wait_for(lambda said: question in said, "the first question")

        # A wrong answer with a wrong first jump: the jump is an invalid entry, said
        # "Faux", until the pupil corrects it; the answer box keeps its own help.
        play.fill(app, "Edit6", work["Edit6"] + 1)
        for box in ("Edit3", "Edit4", "Edit7", "Edit8"):
            play.fill(app, box, work[box])
        play.answer(app, work, work["Edit1"] + 1, with_z=False)
        listener.wait_for(lambda said: "Faux. Le premier saut ne va pas." in said, "the wrong answer")
        jump = app.box("Edit6")
        wait_until(lambda: has_state(jump, pyatspi.STATE_INVALID_ENTRY), 5, "the wrong jump's invalid state")
        assert jump.description.endswith("Faux."), jump.description
        assert not has_state(app.box("Edit7"), pyatspi.STATE_INVALID_ENTRY)
        answer.clearCache()
        assert answer.description == HELP_EDIT1 + " Faux.", answer.description
        play.fill(app, "Edit6", work["Edit6"])
        wait_until(lambda: not has_state(jump, pyatspi.STATE_INVALID_ENTRY), 5, "the corrected jump's state")
        jump.clearCache()
        assert "Faux" not in jump.description, jump.description

        play.answer(app, work, work["Edit1"], with_z=False)
        listener.wait_for(lambda said: "Juste ! Tu as 1 point." in said, "the right answer")
        assert play.next_exercise_or_end(app)
        wait_until(lambda: value_text(points) == "1 point sur 10", 5, "the score in points")
        assert points.queryValue().currentValue == 1
        question = f"Combien pour aller de {app.box_text('Edit9')} à {app.box_text('Edit5')} ?"
        listener.wait_for(lambda said: question in said, "the next question")

        # The clock runs out: the alert carries the outcome, and so does the end
        # panel's button that takes the focus.
        outcome = "Fin de la partie : 1 point. Pas assez de points. Tu restes au niveau 1."

        def alert():
            times.append(clock.queryValue().currentValue)
            return app.open_dialog()

        box = wait_until(alert, 60, "the end of the game", interval=0.5)
        assert box.description == outcome, box.description
        ok = [n for n in pyatspi.findAllDescendants(box, lambda n: n.getRoleName() == "push button")]
        assert ok and ok[0].description == outcome, [n.description for n in ok]
        assert times == sorted(times) and times[-1] > times[0] and max(times) <= 100, times
        app.close_dialog()
        wait_focus(app, "Continuer", "end panel")
        listener.wait_for(lambda said: outcome in said, "the end panel's outcome")
        assert outcome in listener.announcements(), listener.announcements()
        assert app.find("Continuer", "push button").description.startswith(outcome)
        # Once each, through the answer box that had the focus then.
        for text in TIME_LEFT:
            assert listener.announcements().count(text) == 1, (text, listener.announcements())
            assert ("object:announcement", "Différence") in [(k, n) for k, n, _, t in listener.heard if t == text]

        app.click_button("Autre joueur")
        wait_focus(app, "Nom du joueur", "after Autre joueur")
        # Under the entry panel nothing of the game area shows, nor is focused.
        under = [n.name for n in app.nodes("label", showing_only=True) if n.name.startswith("Combien pour aller")]
        assert not under, under
        stray = [f"{n.getRoleName()} {n.name!r}" for n in app.nodes()
                 if n.getState().contains(pyatspi.STATE_FOCUSED) and not n.getState().contains(pyatspi.STATE_SHOWING)]
        assert not stray, f"focused but not showing: {stray}"
        app.capture("a11y-game-end")


# --- Tab and the keys at the end ---------------------------------------------------

def tab_round(app, presses=16):
    """The names of the controls that Tab reaches, in order."""
    reached = []
    for _ in range(presses):
        app.key("Tab")
        time.sleep(0.08)
        name = focused_name(app)
        if name is not None:
            reached.append(name)
    return reached


END_BUTTONS = {"Continuer", "Autre joueur", "Quitter"}
GAME_BOXES = set(BOX_NAMES.values())


@test
def tab_never_reaches_a_covered_control_and_a_quick_enter_keeps_the_end():
    with Zedix(name="a11y-tab", speed=40) as app:
        app.ready()
        entry = set(tab_round(app))
        assert not entry & GAME_BOXES, f"entry screen: Tab reached {sorted(entry & GAME_BOXES)}"
        assert {"Nom du nouveau joueur", "Inscrire"} <= entry, sorted(entry)
        app.register("Lea")
        app.choose("Lea")
        app.click_button("Jouer")
        wait_focus(app, "Commencer", "ready screen")
        # The ready screen: the Z's boxes are in sight, "Commencer" among them.
        ready = set(tab_round(app))
        assert "Commencer" in ready and "Premier saut" in ready, sorted(ready)
        app.click_button("Commencer")
        wait_focus(app, "Différence", "game screen")
        game = set(tab_round(app, 10))
        assert {"Différence", "Première dizaine"} <= game, sorted(game)

        # No point scored: the clock runs out with the pupil typing. Enter closes the
        # message, a second Enter comes 0.2 s later: the end panel stays, with its outcome.
        app.focus()
        wait_until(lambda: app.open_dialog() is not None, 30, "the end of the game", interval=0.05)
        app.key("Return")
        time.sleep(0.2)
        app.key("Return")
        time.sleep(1.0)
        assert app.is_showing("Continuer", "push button"), "the end panel went at once"
        assert not app.is_showing("Commencer", "push button")
        outcome = [n for n in app.label_texts(showing_only=True) if "niveau" in n]
        assert outcome == ["Pas de point.\nTu restes au niveau 1."], outcome
        app.capture("a11y-tab-end")

        # Tab keeps to the end panel; the half-covered boxes take no key.
        end = tab_round(app, 6)
        assert set(end) == END_BUTTONS, end
        before = {box: app.box_text(box) for box in ("Edit3", "Edit4")}
        app.type_text("5")
        assert {box: app.box_text(box) for box in before} == before
        wait_focus(app, "Continuer", "back on Continuer")
        # Now Enter acts; the game of no point was not recorded.
        app.key("Return")
        wait_until(lambda: app.is_showing("Commencer", "push button"), 5, "the ready screen after Enter")
        pupil = app.workdir / "Eleves" / "TAVEX" / "Lea"
        assert pupil.read_text(encoding="utf-8") == "Ton niveau :\n1\nTes résultats :\n", pupil.read_text()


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

        # The focus is told apart from a wrong box: the focused answer box's ring is
        # dashes of ink and paper, a wrong box's border solid ink.
        def transitions(image, name, inset):
            left, top, w, h = EDIT_BOXES[name]
            row = [grey(image.pixel(x, top + inset + MENU_HEIGHT)) for x in range(left + 4, left + w - 4)]
            return sum(1 for a, b in zip(row, row[1:]) if a != b), set(row)
        dashes, shades = transitions(wrong, "Edit1", 0)
        assert dashes >= 6 and shades == {0.0, 1.0}, (dashes, shades)
        solid, shades = transitions(wrong, "Edit6", 4)
        assert solid == 0 and shades == {0.0}, (solid, shades)

        # A right answer: the answer box turns light on dark until the next exercise.
        play.fill(app, "Edit1", work["Edit1"])
        app.key("Return")
        right = app.capture("a11y-contrast-right")
        if app.box_text("Edit1") == str(work["Edit1"]):  # still the pause, not the next exercise
            text, ground = text_and_ground(right, (268 + 20, 493 + 8, 84, 55))
            assert luminance(ground) < 0.05 and contrast(text, ground) >= 4.5, (text, ground)


# --- Orca, when it is installed ------------------------------------------------------

ORCA_SPEECH = Path(__file__).resolve().parent / "orca_speech_to_file.py"


def focus_other_window(app):
    """Gives the input focus to the program's window that is not the main one."""
    ids = run("xdotool", "search", "--onlyvisible", "--classname", "^zedix$", check=False).split()
    others = [w for w in ids if w != app.window() and (window_geometry(w) or (0, 0, 0, 0))[2] > 50]
    assert others, "no other window of the program"
    run("xdotool", "windowfocus", "--sync", others[-1])


class OrcaTranscript:
    """Orca with a speech output of ours that writes each text it would say to a file
    (no speech server); a test waits for the texts as they come. Orca's own output
    goes to orca.log beside it."""

    def __init__(self, folder):
        self.path = folder / "said.txt"
        prefs = folder / "prefs"
        prefs.mkdir()
        (prefs / "user-settings.conf").write_text(json.dumps({
            "general": {"speechServerFactory": ORCA_SPEECH.stem, "speechFactoryModules": [ORCA_SPEECH.stem],
                        "enableSpeech": True, "firstStart": False},
            "profiles": {"default": {"profile": ["Default", "default"]}},
            "pronunciations": {}, "keybindings": {}}))
        env = dict(os.environ, HOME=str(folder), ZEDIX_ORCA_TRANSCRIPT=str(self.path),
                   PYTHONPATH=os.pathsep.join(filter(None, [str(ORCA_SPEECH.parent), os.environ.get("PYTHONPATH")])))
        self.log = open(folder / "orca.log", "wb")
        self.process = subprocess.Popen(["/usr/bin/python3", str(ORCA_SPEECH), str(prefs)], env=env,
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)

    def lines(self):
        return self.path.read_text(encoding="utf-8").splitlines() if self.path.exists() else []

    def wait_for(self, predicate, what, timeout=30):
        def heard():
            if self.process.poll() is not None:
                raise AssertionError(f"orca ended (status {self.process.returncode}) before {what}")
            return any(predicate(line) for line in self.lines())
        wait_until(heard, timeout, f"Orca to say {what}", interval=0.1)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


@test
def orca_tells_a_whole_game():
    """Orca through a whole game by keyboard: the question, the judgements, the time
    left and the outcome. The transcript is kept as an artefact."""
    if not shutil.which("orca"):
        skip("orca is not installed")
    folder = Path(tempfile.mkdtemp(prefix="zedix-orca-"))
    orca = OrcaTranscript(folder)
    try:
        # Orca says it is on ("Screen reader on.", in its language) once it listens;
        # the first line is our output's own, written when Orca starts it.
        orca.wait_for(lambda line: line != "[orca écoute]", "that it is on")
        with Zedix(name="a11y-orca", speed=SPEED) as app:
            app.ready()
            app.register("Lea")
            app.choose("Lea")
            app.click_button("Jouer")
            wait_focus(app, "Commencer", "ready screen")
            app.key("Return")
            wait_focus(app, "Différence", "game screen")
            work = play.exercise(app)
            question = f"Combien pour aller de {app.box_text('Edit9')} à {app.box_text('Edit5')} ?"
            orca.wait_for(lambda line: question in line, "the question")
            play.answer(app, work, work["Edit1"] + 1, with_z=False)
            orca.wait_for(lambda line: line.startswith("Faux."), "the wrong answer")
            play.answer(app, work, work["Edit1"], with_z=False)
            orca.wait_for(lambda line: line.startswith("Juste ! Tu as 1 point."), "the right answer")
            orca.wait_for(lambda line: line.startswith("Il reste"), "the time left", timeout=60)
            wait_until(lambda: app.open_dialog() is not None, 60, "the end of the game")
            # The alert itself tells the outcome, before any key, once it has the focus
            # (given here as a window manager would: there is none under Xvfb).
            focus_other_window(app)
            orca.wait_for(lambda line: "C'est fini pour cette fois." in line, "the alert")
            orca.wait_for(lambda line: "Tu restes au niveau 1." in line, "the outcome with the alert")
            app.close_dialog()
            wait_focus(app, "Continuer", "end panel")
            orca.wait_for(lambda line: line.startswith("Continuer"), "the end panel's button")
    finally:
        orca.stop()
        (ARTIFACTS / "a11y-orca-transcript.txt").write_text("\n".join(orca.lines()) + "\n")
        shutil.copy(folder / "orca.log", ARTIFACTS / "a11y-orca.log")
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    raise SystemExit(main())
