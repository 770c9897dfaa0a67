#!/usr/bin/python3
"""A whole session of play in a fresh working directory, as pupils play it: two pupils
register, one plays a game of ten points and moves up to level 2, the menu changes the
level and the pupil, "Quitter" records a game in progress; then, in a second run of
the program, the other pupil plays, and closing the window records the game in play.
The clocks run faster (libfaketime); the tests run in order, each going on from the
screen the one before left."""

import datetime
import sys
import time

from zedix_e2e import ARTIFACTS, Zedix, main, screenshot, test, wait_until
from zedix_play import (answer, exercise, in_scratch_folder, next_exercise_or_end, score_one_point,
                        start_game)

PUPILS = ("Léa", "Tom")
RED = (221, 0, 0)
# Ten times faster: a level-1 game lasts 30 s, room enough for ten exercises typed in full.
FIRST_RUN_SPEED = 10
SECOND_RUN_SPEED = 20
GAME_MS = 100 * 3000  # a game at levels 1 and 2: 100 ticks of 3 s


class Session:
    def __init__(self, workdir):
        self.workdir = workdir
        self.app = None
        self.points = 0         # points of the game of ten
        self.result_lines = []  # what the first pupil's file should hold after its header

    def start(self, name, speed):
        self.app = Zedix(name=name, speed=speed, workdir=self.workdir).start()
        self.started = time.time()
        self.speed = speed
        app = self.app
        app.ready()
        return app

    def file(self, pupil):
        return (self.workdir / "Eleves" / "TAVEX" / pupil).read_text(encoding="utf-8")

    def dates(self):
        """The dates a result line may carry: today, and the program's own sped-up day
        (they differ only when the run crosses midnight on the program's clock)."""
        now = time.time()
        fake = self.started + (now - self.started) * self.speed
        return {f"{d.day}-{d.month}-{d.year % 100:02d}"
                for d in (datetime.date.fromtimestamp(self.started), datetime.date.today(),
                          datetime.date.fromtimestamp(fake))}


# --- playing -------------------------------------------------------------------


def answer_box_colour(app):
    return app.box_colour(app.capture(), "Edit1")


def exit_code(app, state, shot):
    """Waits for the program to end; when it does not, says what the screen shows."""
    try:
        return app.wait_exit(10)
    except AssertionError as error:
        screenshot().save_png(ARTIFACTS / f"{shot}.png")
        box = app.open_dialog()
        shown = app.dialog(0) if box is not None else "no message box"
        files = {p: state.file(p) for p in PUPILS}
        raise AssertionError(f"{error}; {shown!r}; files {files}; output:\n{app.output()}") from None


def showing(app, name):
    return app.is_showing(name, "push button")


def list_items(app):
    """The lines shown in the results list of the entry panel."""
    return [n.name for n in app.nodes("table cell", showing_only=True)]


def end_text(app):
    labels = [t for t in app.label_texts(showing_only=True) if "niveau" in t and "Tu " in t]
    assert len(labels) == 1, f"end panel labels {app.label_texts(showing_only=True)}"
    return labels[0].replace("\r\n", "\n").replace("\r", "\n")


def game_to_the_end(state, points, shot):
    """Plays the game on the screen: one wrong answer first, then `points` right ones,
    the Z filled each time; then lets the clock run out and closes the message."""
    app = state.app
    began = time.monotonic()
    work = exercise(app)
    answer(app, work, work["Edit1"] + 1)
    wait_until(lambda: answer_box_colour(app) == RED, 5, "the wrong answer to turn red")
    scored = 0
    while scored < points:
        work = exercise(app)
        answer(app, work, work["Edit1"])
        if not next_exercise_or_end(app):
            raise AssertionError(f"the clock ran out after {scored} point(s): typing is too slow here")
        scored += 1
        if scored == 3:
            app.capture(shot)
    state.points = scored
    print(f"  {scored} points in {time.monotonic() - began:.1f} s of a {GAME_MS / 1000 / state.speed:.0f} s game",
          flush=True)
    text = app.dialog(timeout=GAME_MS / 1000 / state.speed + 20)
    assert text == "C'est fini pour cette fois.", f"message {text!r}"
    screenshot().save_png(ARTIFACTS / f"{shot}-message.png")
    app.close_dialog()
    app.focus()
    wait_until(lambda: showing(app, "Continuer"), 5, "the end panel")


# --- the first run ---------------------------------------------------------------


@test
def two_pupils_register_and_one_is_chosen_by_typing_its_name(state):
    app = state.start("session-1", FIRST_RUN_SPEED)
    for pupil in PUPILS:
        app.register(pupil)
        assert state.file(pupil) == "Ton niveau :\n1\nTes résultats :\n", f"file of {pupil}: {state.file(pupil)!r}"
    assert app.combo_text() == "Qui joue ?"
    assert not app.is_sensitive("Jouer", "push button")
    app.choose(PUPILS[0])
    wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be enabled')
    assert app.caption() == f" Zedix. Tu es {PUPILS[0]} et tu joues au niveau 1."
    assert list_items(app) == ["Ton niveau :", "1", "Tes résultats :"]
    app.capture("session-entry")


@test
def jouer_shows_the_ready_screen(state):
    app = state.app
    app.click_button("Jouer")
    wait_until(lambda: showing(app, "Commencer"), 5, "the ready screen")
    assert not showing(app, "Inscrire"), "the entry panel is still shown"
    assert not app.is_sensitive("Vérifier", "push button")
    # Before the first game the boxes show the sample exercise.
    assert (app.box_text("Edit9"), app.box_text("Edit5")) == ("67", "123")
    app.capture("session-ready")


@test
def a_game_of_ten_points_moves_the_pupil_up_to_level_2(state):
    app = state.app
    start_game(app)
    game_to_the_end(state, 10, "session-game")
    app.capture("session-end")
    assert end_text(app) == "Bravo !\nTu passes au niveau 2."
    lines = state.file(PUPILS[0]).split("\n")
    assert lines[:3] == ["Ton niveau :", "2", "Tes résultats :"] and lines[-1] == "", f"file {lines}"
    assert len(lines) == 5, f"file {lines}"
    date, _, rest = lines[3].partition(" -> ")
    assert date in state.dates(), f"date {date!r}, expected one of {state.dates()}"
    assert rest == f"Niveau 1. Nombres 20 à 59 : {state.points} point(s).", f"result line {lines[3]!r}"
    state.result_lines = [lines[3]]


@test
def continuer_prepares_a_game_at_level_2(state):
    app = state.app
    app.click_button("Continuer")
    wait_until(lambda: showing(app, "Commencer"), 5, "the ready screen")
    assert not showing(app, "Continuer"), "the end panel is still shown"
    assert app.caption() == f" Zedix. Tu es {PUPILS[0]} et tu joues au niveau 2."


@test
def niveau_suivant_in_the_menu_prepares_level_3_and_records_nothing(state):
    app = state.app
    before = state.file(PUPILS[0])
    app.menu_command("Fichier", "Niveau suivant")
    wait_until(lambda: app.caption().endswith("niveau 3."), 5, "the caption to name level 3")
    assert app.caption() == f" Zedix. Tu es {PUPILS[0]} et tu joues au niveau 3."
    assert showing(app, "Commencer")
    assert state.file(PUPILS[0]) == before, "a level command with no point in play wrote the file"


@test
def changer_de_joueur_returns_to_the_entry_screen(state):
    app = state.app
    before = state.file(PUPILS[0])
    app.menu_command("Fichier", "Changer de joueur")
    wait_until(lambda: showing(app, "Inscrire"), 5, "the entry screen")
    assert not showing(app, "Commencer"), '"Commencer" is still shown'
    assert app.combo_text() == PUPILS[0]
    assert list_items(app) == ["Ton niveau :", "2", "Tes résultats :"] + state.result_lines
    assert state.file(PUPILS[0]) == before
    app.capture("session-entry-again")


@test
def quitter_in_the_menu_during_a_game_records_it_and_the_program_exits(state):
    app = state.app
    app.choose(PUPILS[0])  # "Jouer" is off since the last "Continuer": choose again
    wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be enabled')
    assert app.caption() == f" Zedix. Tu es {PUPILS[0]} et tu joues au niveau 2."
    app.click_button("Jouer")
    start_game(app)
    score_one_point(app)
    app.menu_command("Fichier", "Quitter")
    code = exit_code(app, state, "session-quitter-timeout")
    assert code == 0, f"exit code {code}; output:\n{app.output()}"
    lines = state.file(PUPILS[0]).split("\n")
    assert lines[:4] == ["Ton niveau :", "2", "Tes résultats :"] + state.result_lines, f"file {lines}"
    date, _, rest = lines[4].partition(" -> ")
    assert date in state.dates() and rest == "Niveau 2. Nombres 40 à 99 : 1 point(s).", f"result line {lines[4]!r}"
    assert lines[5:] == [""], f"file {lines}"
    state.result_lines.append(lines[4])


# --- the second run, in the same working directory ---------------------------------


@test
def a_game_of_one_point_keeps_the_level(state):
    state.app.stop()
    app = state.start("session-2", SECOND_RUN_SPEED)
    app.choose(PUPILS[1])
    wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be enabled')
    app.click_button("Jouer")
    start_game(app)
    score_one_point(app)
    assert app.dialog(timeout=GAME_MS / 1000 / state.speed + 20) == "C'est fini pour cette fois."
    app.close_dialog()
    app.focus()
    wait_until(lambda: showing(app, "Continuer"), 5, "the end panel")
    app.capture("session-end-one-point")
    assert end_text(app) == "Pas assez de points.\nTu restes au niveau 1."
    lines = state.file(PUPILS[1]).split("\n")
    assert lines[:3] == ["Ton niveau :", "1", "Tes résultats :"] and len(lines) == 5, f"file {lines}"
    date, _, rest = lines[3].partition(" -> ")
    assert date in state.dates() and rest == "Niveau 1. Nombres 20 à 59 : 1 point(s).", f"result line {lines[3]!r}"


@test
def niveau_precedent_at_level_1_on_the_end_screen_leaves_the_idle_screen(state):
    app = state.app
    app.menu_command("Fichier", "Niveau précédent")
    wait_until(lambda: not showing(app, "Continuer"), 5, "the end panel to go")
    assert not showing(app, "Commencer") and not showing(app, "Inscrire"), "not the idle screen"
    assert not app.is_sensitive("Vérifier", "push button")
    app.capture("session-idle")


@test
def closing_the_window_during_a_game_with_points_records_it(state):
    app = state.app
    app.menu_command("Fichier", "Niveau suivant")
    wait_until(lambda: showing(app, "Commencer"), 5, "the ready screen")
    assert app.caption() == f" Zedix. Tu es {PUPILS[1]} et tu joues au niveau 2."
    start_game(app)
    score_one_point(app)
    app.close()
    code = exit_code(app, state, "session-close-timeout")
    assert code == 0, f"exit code {code}; output:\n{app.output()}"
    lines = state.file(PUPILS[1]).split("\n")
    assert lines[:3] == ["Ton niveau :", "2", "Tes résultats :"] and len(lines) == 6, f"file {lines}"
    date, _, rest = lines[4].partition(" -> ")
    assert date in state.dates() and rest == "Niveau 2. Nombres 40 à 99 : 1 point(s).", f"result line {lines[4]!r}"
    # The first pupil's file is as the first run left it.
    assert state.file(PUPILS[0]).split("\n")[3:5] == state.result_lines


if __name__ == "__main__":
    sys.exit(main(in_scratch_folder(Session, "zedix-session-")))
