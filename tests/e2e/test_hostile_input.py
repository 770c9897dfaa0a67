#!/usr/bin/python3
"""Class folders that a pupil's window must survive: a level line of 10,000 digits, a
result line of 50 MiB, and the pupil list opened and used as a list. Each test starts
the program in a folder of its own."""

import contextlib
import re
import shutil
import sys
import tempfile
import time
from pathlib import Path

from zedix_e2e import ARTIFACTS, Zedix, extents, main, run, screenshot, test, wait_until

NEW_FILE = "Ton niveau :\n1\nTes résultats :\n"
OLD_RESULT = "1-1-10 -> Niveau 1. Nombres 1 à 19 : 3 point(s)."


@contextlib.contextmanager
def program(files, name, speed=None):
    """The program started in a fresh folder holding these pupils' files."""
    workdir = Path(tempfile.mkdtemp(prefix="zedix-hostile-"))
    folder = workdir / "Eleves" / "TAVEX"
    folder.mkdir(parents=True)
    for pupil, content in files.items():
        (folder / pupil).write_bytes(content.encode("utf-8"))
    app = Zedix(name=name, speed=speed, workdir=workdir)
    try:
        app.start()
        app.ready()
        yield app
    finally:
        app.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def jouer_enabled(app):
    try:
        return app.is_sensitive("Jouer", "push button")
    except AssertionError:  # a busy program does not answer the accessibility bus
        return False


def list_items(app):
    return [n.name for n in app.nodes("table cell", showing_only=True)]


def peak_memory_mib(app):
    status = Path(f"/proc/{app.program_pid()}/status").read_text()
    return int(re.search(r"VmHWM:\s+(\d+)", status).group(1)) / 1024


@test
def level_line_of_ten_thousand_digits_gives_a_report_that_fits_on_the_screen():
    files = {"chiffres": "Ton niveau :\n" + "7" * 10000 + "\nTes résultats :\n", "bob": NEW_FILE}
    with program(files, "hostile-digits") as app:
        app.choose("chiffres")
        text = app.dialog()
        assert text.startswith('"' + "7" * 40 + '…" is an invalid integer.'), f"report {text[:200]!r}"
        box = extents(app.open_dialog())
        screen_width, screen_height = map(int, run("xdotool", "getdisplaygeometry").split())
        shot = screenshot()
        shot.save_png(ARTIFACTS / "hostile-digits-report.png")
        x, y, width, height = box
        assert 0 <= x and x + width <= screen_width and 0 <= y and y + height <= screen_height, \
            f"report at {box} on a {screen_width}x{screen_height} screen"
        app.close_dialog()
        # The window answers: another pupil loads.
        app.focus()
        app.choose("bob")
        wait_until(lambda: jouer_enabled(app), 10, '"Jouer" for bob')
        assert app.caption() == " Zedix. Tu es bob et tu joues au niveau 1."


@test
def emptied_pupil_box_and_dots_show_no_report_and_leave_jouer_disabled():
    with program({"bob": NEW_FILE}, "hostile-emptied-box") as app:
        app.choose("bob")
        wait_until(lambda: jouer_enabled(app), 10, '"Jouer" for bob')
        field = [c for c in app.nodes("combo box")[0] if c is not None and c.getRoleName() == "text"][0]
        app.click_node(field)
        app.key("End", "shift+Home", "BackSpace")  # select all, then Backspace
        for shown in ("", ".", ".."):
            if shown:
                app.type_text(".")
            wait_until(lambda: app.combo_text() == shown, 5, f"{shown!r} in the combo box")
            wait_until(lambda: not app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be disabled')
            time.sleep(0.5)  # a report would be up by now
            assert app.open_dialog() is None, f"a message box for {shown!r}: {app.dialog(0)!r}"
        app.capture("hostile-emptied-box")


@test
def result_line_of_thirty_mib_loads_and_a_game_writes_it_back_whole():
    # The longest a pupil's file may be is 32 MiB: a line near that.
    long_line = "x" * (30 << 20)
    files = {"long": NEW_FILE + long_line + "\n" + OLD_RESULT + "\n"}
    # Twenty times faster: a level-1 game lasts 15 s.
    with program(files, "hostile-long-line", speed=20) as app:
        began = time.monotonic()
        app.choose("long", timeout=120)
        wait_until(lambda: jouer_enabled(app), 120, "the file of 30 MiB to load")
        print(f"  loaded in {time.monotonic() - began:.1f} s, peak memory {peak_memory_mib(app):.0f} MiB",
              flush=True)
        items = list_items(app)
        assert items == ["Ton niveau :", "1", "Tes résultats :", "x" * 1000 + "…", OLD_RESULT], \
            f"list {[i[:40] for i in items]}"
        app.capture("hostile-long-line-list")

        app.click_button("Jouer")
        app.click_button("Commencer")
        wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 10, "the first exercise")
        difference = int(app.box_text("Edit5")) - int(app.box_text("Edit9"))
        app.double_click_box("Edit1")
        app.type_text(str(difference))
        app.key("Return")
        text = app.dialog(timeout=60)
        assert text == "C'est fini pour cette fois.", f"message {text!r}"
        app.close_dialog()
        app.focus()
        wait_until(lambda: app.is_showing("Continuer", "push button"), 10, "the end panel")

        written = (app.workdir / "Eleves" / "TAVEX" / "long").read_text(encoding="utf-8")
        lines = written.split("\n")
        assert lines[:5] == ["Ton niveau :", "1", "Tes résultats :", long_line, OLD_RESULT], \
            f"file begins {[line[:40] for line in lines[:5]]}, {len(written)} bytes"
        assert re.fullmatch(r"\d+-\d+-\d\d -> Niveau 1\. Nombres \d+ à \d+ : 1 point\(s\)\.", lines[5]), lines[5]
        assert lines[6:] == [""], f"after the new line: {lines[6:]}"


@test
def pupil_list_opens_as_a_list_and_a_click_chooses_the_pupil():
    files = {"Ana": NEW_FILE, "Bob": "Ton niveau :\n3\nTes résultats :\n", "Zoé": NEW_FILE}
    with program(files, "hostile-pupil-list") as app:
        combo = app.nodes("combo box")[0]
        x, y, width, height = extents(combo)
        run("xdotool", "mousemove", "--sync", x + width - 12, y + height // 2)
        run("xdotool", "click", 1)
        bob = wait_until(lambda: [n for n in app.nodes("table cell", showing_only=True) if n.name == "Bob"],
                         10, "the pupil list to open")[0]
        screenshot().save_png(ARTIFACTS / "hostile-pupil-list-open.png")
        app.click_node(bob)
        wait_until(lambda: app.combo_text() == "Bob", 5, "Bob in the combo box")
        wait_until(lambda: jouer_enabled(app), 5, '"Jouer" for Bob')
        assert app.caption() == " Zedix. Tu es Bob et tu joues au niveau 3."
        assert list_items(app) == ["Ton niveau :", "3", "Tes résultats :"]


if __name__ == "__main__":
    sys.exit(main())
