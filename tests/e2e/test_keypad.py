#!/usr/bin/python3
"""A whole game by pen or finger, and not one key pressed: on the class's board
(1920x1080, --plein-ecran) and on a tablet (1280x800, --tactile), each in an X server
and a D-Bus session of its own. Only pointer clicks go in (XTEST, through xdotool):
a new pupil "Zoé" registered with the letter keys, chosen in the list, a game played
by tapping boxes, keys and "Vérifier" (one wrong answer, ten right ones or more), the
end message closed with its OK button, "Continuer". The pupil's file holds the game
and level 2. On the way: every key's name and size as the accessibility bus gives
them, the message box's button, screenshots of each screen. The plain window has no
keypad, and is, when a reference program is given (ZEDIX_REFERENCE_BINARY), the same
to the pixel as that program's."""

import math
import re
import os
import subprocess
import sys

from zedix_e2e import (ARTIFACTS, BINARY, Screen, Zedix, _walk, extents, main, run, screenshot, skip, test,
                       wait_until)

SPEED = 6  # a level-1 game lasts 50 s
FORM = (779 + 300, 668)  # the form and the keypad's column beside it
DIGITS = [str(n) for n in range(10)] + ["Effacer"]
LETTERS = list("AZERTYUIOPQSDFGHJKLMWXCVBN") + ["-", "'"] + list("éèêàâçïîôùû") + ["Espace", "Effacer",
                                                                                   "Inscrire"]
ZOE = "Zoé"


def lround(value):
    return int(math.floor(value + 0.5))


class Tapper:
    """The program as a pupil with a pen: finds controls by their accessible names and
    clicks them; reads the boxes' texts from the bus."""

    def __init__(self, app, label):
        self.app, self.label = app, label
        self.keys = {}
        self.boxes = {}
        self.shot = 0

    def picture(self, what):
        self.shot += 1
        screenshot().save_png(ARTIFACTS / f"keypad-{self.label}-{self.shot:02d}-{what}.png")

    def showing_buttons(self, names):
        """The showing push buttons of those names; where two share a name ("Effacer",
        "Inscrire"), the one furthest right: the keyboard's, in the column."""
        import pyatspi
        found = {}
        for node in self.app.nodes("push button", showing_only=True):
            if node.name in names and node.getState().contains(pyatspi.STATE_SHOWING):
                if node.name not in found or extents(node)[0] > extents(found[node.name])[0]:
                    found[node.name] = node
        return found

    def wait_keys(self, names):
        self.keys = wait_until(lambda: (lambda f: f if set(f) == set(names) else None)(self.showing_buttons(names)),
                               10, f"the keys {names}")
        return self.keys

    def tap(self, node):
        self.app.click_node(node)

    def box(self, name):
        if name not in self.boxes:
            self.boxes[name] = self.app.find(name, "text")
        return self.boxes[name]

    def text(self, name):
        return self.app.text_of(self.box(name))

    def write(self, box, value):
        """Taps the box (its text is selected) and the keys of the value."""
        self.tap(self.box(box))
        for digit in str(value):
            self.tap(self.keys[digit])
        wait_until(lambda: self.text(box) == str(value), 5, f"{value} in {box}")


def check_key_sizes(tapper, names, smallest):
    import pyatspi
    for name, node in tapper.wait_keys(names).items():
        _, _, width, height = extents(node)
        assert width >= smallest and height >= smallest, \
            f"{tapper.label}: the key {name!r} is {width}x{height}, under {smallest} px"
        assert node.getState().contains(pyatspi.STATE_FOCUSABLE), f"{tapper.label}: {name!r} not focusable"


def register_zoe(tapper, smallest):
    app = tapper.app
    tapper.tap(tapper.box("Nom du nouveau joueur"))
    check_key_sizes(tapper, LETTERS, smallest)
    wait_until(lambda: tapper.text("Nom du nouveau joueur") == "", 5, "the name box emptied")
    tapper.picture("letters")
    for key in ("Z", "O", "é"):
        tapper.tap(tapper.keys[key])
    wait_until(lambda: tapper.text("Nom du nouveau joueur") == ZOE, 5, f"{ZOE!r} in the name box")
    tapper.picture("name")
    tapper.tap(tapper.keys["Inscrire"])
    wait_until(lambda: (app.workdir / "Eleves" / "TAVEX" / ZOE).exists(), 5, f"the file of {ZOE}")
    wait_until(lambda: not tapper.showing_buttons(["Z"]), 5, "the letters to go")


def choose_zoe(tapper):
    app = tapper.app
    combo = app.nodes("combo box")[0]
    x, y, width, height = extents(combo)
    run("xdotool", "mousemove", "--sync", x + width - max(6, height // 4), y + height // 2)
    run("xdotool", "click", 1)

    def item():
        return [n for n in app.nodes("table cell", showing_only=True) if n.name == ZOE]

    tapper.tap(wait_until(item, 10, f"{ZOE} in the list")[0])
    wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, "Jouer enabled")
    tapper.picture("chosen")


def play(tapper):
    """A game by taps: the first exercise's Z filled, one wrong answer, then right ones
    until the clock ends it. Returns (right, wrong)."""
    app = tapper.app
    check = app.find("Vérifier", "push button")
    right = wrong = 0
    while app.open_dialog() is None:
        try:
            depart, arrivee = int(tapper.text("Nombre de départ")), int(tapper.text("Nombre d'arrivée"))
            difference = arrivee - depart
            if right == 0 and wrong == 0:
                first_ten, last_ten = (depart // 10 + 1) * 10, arrivee // 10 * 10
                for box, value in (("Première dizaine", first_ten), ("Premier saut", first_ten - depart),
                                   ("Deuxième dizaine", last_ten), ("Deuxième saut", last_ten - first_ten),
                                   ("Troisième saut", arrivee - last_ten)):
                    tapper.write(box, value)
                tapper.write("Différence", difference + 1)
                tapper.tap(check)
                wait_until(lambda: "Réponse : " + str(difference + 1) in " ".join(app.label_texts()), 5,
                           "the wrong answer after the question")
                tapper.picture("wrong")
                wrong += 1
                # "Effacer" down to nothing, then the right answer.
                tapper.tap(tapper.box("Différence"))
                for _ in str(difference + 1):
                    tapper.tap(tapper.keys["Effacer"])
                wait_until(lambda: tapper.text("Différence") == "", 5, "the answer box emptied")
                for digit in str(difference):
                    tapper.tap(tapper.keys[digit])
                wait_until(lambda: tapper.text("Différence") == str(difference), 5, "the right answer")
            else:
                tapper.write("Différence", difference)
            tapper.tap(check)
            wait_until(lambda: app.open_dialog() is not None or tapper.text("Différence") == "0", 15,
                       "the next exercise or the end")
            if app.open_dialog() is None or tapper.text("Différence") == "0":
                right += 1
        except AssertionError:
            if app.open_dialog() is None:
                raise
            break  # the clock ended the game in the middle of an answer
    return right, wrong


def scenario(width, height, option, smallest, label):
    """One run, in the X server and D-Bus session of this process."""
    with Zedix(name=f"keypad-{label}", speed=SPEED, command=[str(BINARY), option]) as app:
        app.window()
        app.accessible()
        app.wait_painted(timeout=40)
        tapper = Tapper(app, label)
        tapper.picture("entry")
        assert not tapper.showing_buttons(DIGITS), f"{label}: digits on the entry screen"
        register_zoe(tapper, smallest)
        choose_zoe(tapper)
        tapper.tap(app.find("Jouer", "push button"))
        commencer = wait_until(lambda: app.is_showing("Commencer", "push button") and
                               app.find("Commencer", "push button"), 5, "the ready screen")
        tapper.picture("ready")
        check_key_sizes(tapper, DIGITS, smallest)
        tapper.tap(commencer)
        wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 5, "the first exercise")
        right, wrong = play(tapper)

        assert app.dialog() == "C'est fini pour cette fois."
        tapper.picture("end-message")
        ok = [n for n in _walk(app.open_dialog()) if n.getRoleName() == "push button" and n.name == "OK"][0]
        scale = min(width / FORM[0], height / FORM[1]) if option == "--plein-ecran" else 1.0
        _, _, _, ok_height = extents(ok)
        assert ok_height >= max(48, lround(48 * scale) - 1), f"{label}: OK is {ok_height} px high"
        tapper.tap(ok)
        wait_until(lambda: app.open_dialog() is None, 5, "the message closed")
        continuer = wait_until(lambda: app.is_showing("Continuer", "push button") and
                               app.find("Continuer", "push button"), 5, "the end panel")
        tapper.picture("end-panel")
        assert wrong == 1 and right >= 10, f"{label}: {right} right and {wrong} wrong answers"
        print(f"  {label}: {right} right answers, {wrong} wrong", flush=True)
        tapper.tap(continuer)
        wait_until(lambda: app.is_showing("Commencer", "push button"), 5, "the ready screen again")
        tapper.picture("continued")
        lines = (app.workdir / "Eleves" / "TAVEX" / ZOE).read_text(encoding="utf-8").splitlines()
        assert lines[:3] == ["Ton niveau :", "2", "Tes résultats :"], f"{label}: {lines}"
        games = [line for line in lines[3:] if line.strip()]
        # The last right answer may have been the one the clock cut short.
        assert len(games) == 1 and re.search(rf": ({right}|{right + 1}) point\(s\)\.$", games[0]), \
            f"{label}: {right} right answers, file {lines}"
        assert "niveau 2" in app.caption(), app.caption()


def in_own_session(width, height, option, smallest):
    label = f"{width}x{height}{option.replace('--', '-')}"
    with Screen(width, height):
        done = subprocess.run(
            ["dbus-run-session", "--", sys.executable, __file__, "--scenario", str(width), str(height), option,
             str(smallest), label], capture_output=True, text=True, timeout=500, stdin=subprocess.DEVNULL)
    if done.returncode != 0 or "DONE" not in done.stdout:
        lines = [line for line in (done.stdout + done.stderr).strip().splitlines() if "dbus-daemon" not in line]
        raise AssertionError(f"{label} (status {done.returncode}):\n" + "\n".join(lines[-30:]))


@test
def a_whole_game_by_pen_on_the_board():
    # 25 mm on a 65-inch 1080p board is 34 px.
    in_own_session(1920, 1080, "--plein-ecran", 34)


@test
def a_whole_game_by_finger_on_a_tablet():
    in_own_session(1280, 800, "--tactile", 48)


def plain_window(binary, name):
    with Zedix(name=name, binary=binary) as app:
        app.window()
        app.accessible()
        app.wait_painted(timeout=40)
        names = {n.name for n in app.nodes("push button")}
        return app.capture(name), app.geometry(), names


@test
def the_plain_window_has_no_keypad_and_is_todays():
    with Screen(1366, 768):
        done = subprocess.run(["dbus-run-session", "--", sys.executable, __file__, "--plain"],
                              capture_output=True, text=True, timeout=200, stdin=subprocess.DEVNULL)
    if "SKIPPED" in done.stdout:
        skip("no reference program (ZEDIX_REFERENCE_BINARY) to compare the plain window with")
    if done.returncode != 0 or "DONE" not in done.stdout:
        raise AssertionError(f"status {done.returncode}:\n{done.stdout[-3000:]}{done.stderr[-2000:]}")


def plain_scenario():
    image, geometry, names = plain_window(BINARY, "keypad-plain")
    assert geometry[2:] == (779, 668), geometry
    assert not {"Effacer", "0", "Espace"} & names, f"keys in the plain window: {names}"
    reference = os.environ.get("ZEDIX_REFERENCE_BINARY")
    if not reference:
        print("SKIPPED", flush=True)
        return
    before, before_geometry, _ = plain_window(reference, "keypad-plain-reference")
    assert geometry == before_geometry, f"window at {geometry}, the reference's at {before_geometry}"
    assert image.rgb == before.rgb, "the plain window differs from the reference program's"


if __name__ == "__main__":
    if sys.argv[1:2] == ["--scenario"]:
        w, h, opt, least, name = sys.argv[2:7]
        scenario(int(w), int(h), opt, int(least), name)
        print("DONE", flush=True)
        raise SystemExit(0)
    if sys.argv[1:2] == ["--plain"]:
        plain_scenario()
        print("DONE", flush=True)
        raise SystemExit(0)
    raise SystemExit(main())
