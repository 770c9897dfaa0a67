#!/usr/bin/python3
"""When a game cannot be saved, in the real window: the error report, then the end
panel's button does what it says; the game is kept in the user's state folder, and
after the program is killed (kill -9) the next start records it in the pupil's file;
a game kept on a full disk and written by "Autre joueur" shows at once in the list.
And Tab on the very first screen keeps to the controls that can be seen, skipping the
game area's boxes under the entry panel, as it does after "Autre joueur"."""

import errno
import fcntl
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from zedix_e2e import ARTIFACTS, Zedix, main, screenshot, skip, test, wait_until
from zedix_play import score_one_point, start_game

SPEED = 20
GAME_S = 100 * 3 / SPEED  # a level-1 game: 100 ticks of 3 s
PUPIL = "Lea"


def focused_node(app):
    import pyatspi
    for node in app.nodes():
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        except Exception:
            continue
    return None


@test
def tab_on_the_first_screen_skips_the_covered_boxes_of_the_game_area():
    with Zedix(name="save-failures-tab") as app:
        app.ready()
        reached = set()
        for _ in range(16):
            app.key("Tab")
            time.sleep(0.1)
            node = focused_node(app)
            if node is not None and node.getRoleName() == "text":
                reached.add(app.text_of(node))
        app.capture("save-failures-tab")
        # "67" and "123" are the start and arrival boxes of the sample exercise,
        # under the entry panel until a game starts.
        assert not {"67", "123"} & reached, f"Tab reached the covered boxes {sorted(reached)}"
        # ... and it did go round the entry screen: the new pupil's name box.
        assert "Inscrire nouveau joueur ici." in reached, f"Tab reached the text boxes {sorted(reached)}"


@test
def a_game_that_cannot_be_saved_survives_kill_9():
    workdir = Path(tempfile.mkdtemp(prefix="zedix-e2e-save-"))
    state_home = workdir / "etat"
    env = {"XDG_STATE_HOME": str(state_home)}
    pupil_file = workdir / "Eleves" / "TAVEX" / PUPIL
    app = Zedix(name="save-failures-1", speed=SPEED, workdir=workdir, env=env).start()
    holder = None
    try:
        app.ready()
        app.register(PUPIL)
        app.choose(PUPIL)
        wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be enabled')
        app.click_button("Jouer")
        start_game(app)
        score_one_point(app)
        # Another program holds the pupil's file locked past the end of the game.
        holder = open(pupil_file, "r+b")
        fcntl.lockf(holder, fcntl.LOCK_EX)
        text = app.dialog(timeout=GAME_S + 20)
        assert text == "C'est fini pour cette fois.", f"message {text!r}"
        # The save waits for the lock a few seconds, then reports.
        app.key("Return")

        def reported():
            try:
                return app.open_dialog() is not None and "File locked" in app.dialog(0)
            except Exception:  # busy, or between the two boxes
                return False

        wait_until(reported, 20, "the error report", interval=0.2)
        screenshot().save_png(ARTIFACTS / "save-failures-report.png")
        app.close_dialog()
        app.focus()
        wait_until(lambda: app.is_showing("Continuer", "push button"), 10, "the end panel")
        assert pupil_file.read_text(encoding="utf-8") == "Ton niveau :\n1\nTes résultats :\n"
        kept = list((state_home / "zedix").glob("*.partie"))
        assert len(kept) == 1, f"state folder holds {kept}"

        # The file still locked: "Continuer" tries again, says nothing more, and leads on.
        app.click_button("Continuer")
        wait_until(lambda: app.is_showing("Commencer", "push button"), 15, "the ready screen")
        assert app.open_dialog() is None, "a second error report"
        app.capture("save-failures-continued")

        os.kill(app.program_pid(), signal.SIGKILL)
        app.wait_exit(5)
    finally:
        if holder:
            holder.close()  # lets go of the lock
        app.stop()

    again = Zedix(name="save-failures-2", workdir=workdir, env=env).start()
    try:
        again.ready()
        lines = pupil_file.read_text(encoding="utf-8").split("\n")
        assert lines[:3] == ["Ton niveau :", "1", "Tes résultats :"], lines
        assert len(lines) == 5 and lines[3].endswith(" -> Niveau 1. Nombres 20 à 59 : 1 point(s).") \
            and lines[4] == "", f"pupil's file {lines}"
        assert not list((state_home / "zedix").glob("*.partie")), "the game is still kept"
    finally:
        again.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def list_lines(app):
    """The lines of the pupil's results list (ListBox1), as a screen reader reads them."""
    results = app.find("Tes résultats")
    return [n.name for n in app.nodes() if n.getRoleName() in ("table cell", "list item")
            and _inside(n, results) and n.name]


def _inside(node, ancestor):
    while node is not None:
        if node == ancestor:
            return True
        node = node.parent
    return False


@test
def a_game_kept_on_a_full_disk_shows_once_written_after_autre_joueur():
    """The disk fills during the last game: the game is kept. Room again, "Autre joueur"
    writes it, and the entry screen shows it at once: the new line, the new level,
    "Jouer" enabled, without choosing the pupil again."""
    workdir = Path(tempfile.mkdtemp(prefix="zedix-e2e-full-"))
    classe = workdir / "Eleves" / "TAVEX"
    classe.mkdir(parents=True)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs", str(classe)],
                             capture_output=True).returncode == 0
    if not mounted:
        shutil.rmtree(workdir, ignore_errors=True)
        skip("cannot mount a small tmpfs here: the full-disk case needs root")
    filler = classe / "remplissage"
    app = Zedix(name="save-failures-full", speed=SPEED, workdir=workdir)
    try:
        app.start()
        app.ready()
        app.register(PUPIL)
        app.choose(PUPIL)
        wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be enabled')
        app.click_button("Jouer")
        start_game(app)
        score_one_point(app)
        out = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o644)  # the disk fills up during the game
        block = b"z" * 4096
        while block:
            try:
                os.write(out, block)
            except OSError as error:
                assert error.errno == errno.ENOSPC, error
                block = block[: len(block) // 2]
        os.close(out)
        assert app.dialog(timeout=GAME_S + 20) == "C'est fini pour cette fois."
        app.key("Return")
        wait_until(lambda: app.open_dialog() is not None and "Disk full" in app.dialog(0), 20, "the error report")
        app.close_dialog()
        app.focus()
        wait_until(lambda: app.is_showing("Autre joueur", "push button"), 10, "the end panel")
        assert (classe / PUPIL).read_text(encoding="utf-8") == "Ton niveau :\n1\nTes résultats :\n"

        filler.unlink()  # room again
        app.click_button("Autre joueur")
        wait_until(lambda: app.is_showing("Jouer", "push button"), 10, "the entry screen")
        lines = (classe / PUPIL).read_text(encoding="utf-8").split("\n")
        assert len(lines) == 5 and lines[3].endswith(": 1 point(s)."), lines
        wait_until(lambda: lines[3] in list_lines(app), 5, "the new game in the results list")
        shown = list_lines(app)
        assert shown[:2] == ["Ton niveau :", "1"] and shown[-1] == lines[3], shown
        assert app.is_sensitive("Jouer", "push button"), '"Jouer" disabled beside the pupil\'s own list'
        assert app.combo_text() == PUPIL, app.combo_text()
        app.capture("save-failures-full-reloaded")
    finally:
        app.stop()
        subprocess.run(["umount", "-l", str(classe)], capture_output=True)
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    raise SystemExit(main())
