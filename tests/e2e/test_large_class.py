#!/usr/bin/python3
"""A school's shared class folder of 100,000 pupils: the window shows, and the pupil
list runs from the first pupil to the last in the locale's order, each one chosen
from the pop-up and loaded as a pupil would."""

import contextlib
import os
import shutil
import tempfile
from pathlib import Path

from zedix_e2e import MENU_HEIGHT, Zedix, main, test, wait_until

# Ten first names, each with 10,000 numbers. Case and accents put them in another
# order by their bytes ("Bob 00000" first, "Émile 09999" last) than by the French
# collation with case ignored.
FIRST_NAMES = ["adam", "Zoé", "Émile", "léa", "Bob", "chloé", "ÉLODIE", "yanis", "Inès", "théo"]
PER_NAME = 10_000
FIRST_PUPIL, LAST_PUPIL = "adam 00000", "Zoé 09999"
# Each at a level of its own: the caption then says which file was loaded.
LEVELS = {FIRST_PUPIL: 3, LAST_PUPIL: 7}

ENTREE = (8, 8)
ARROW = (ENTREE[0] + 41 + 288 - 12, ENTREE[1] + 364 + 24)  # the combo box's arrow, client pixels
LIST_GREEN = (208, 255, 207)


def player_file(level):
    return f"Ton niveau :\n{level}\nTes résultats :\n".encode()


@contextlib.contextmanager
def large_class():
    """The program started in a working directory whose class folder holds the class.
    The pupils at level 1 are links to one file per 10,000 (ext4 allows 65,000 links
    to a file): a directory entry each, and the folder goes away quickly where each
    freed block is discarded."""
    workdir = Path(tempfile.mkdtemp(prefix="zedix-e2e-class-"))
    try:
        folder = workdir / "Eleves" / "TAVEX"
        folder.mkdir(parents=True)
        for first in FIRST_NAMES:
            at_level_1 = workdir / f"{first} at level 1"
            at_level_1.write_bytes(player_file(1))
            for i in range(PER_NAME):
                name = f"{first} {i:05d}"
                if name in LEVELS:
                    (folder / name).write_bytes(player_file(LEVELS[name]))
                else:
                    os.link(at_level_1, folder / name)
        with Zedix(name="large_class", workdir=workdir) as app:
            yield app
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def popup_shown():
    """A window mapped over the others (override-redirect): the pop-up of the list."""
    from Xlib import X, display

    d = display.Display()
    try:
        for child in d.screen().root.query_tree().children:
            try:
                attributes = child.get_attributes()
            except Exception:  # gone already
                continue
            if attributes.override_redirect and attributes.map_state == X.IsViewable:
                g = child.get_geometry()
                if g.width > 100 and g.height > 100:
                    return True
        return False
    finally:
        d.close()


def choose_from_the_list(app, key):
    """Opens the pop-up with the arrow, moves to one end of the list, takes that name."""
    app.click_client(*ARROW)
    wait_until(popup_shown, 30, "the pop-up of the pupil list")
    app.key(key, "Return")
    wait_until(lambda: not popup_shown(), 30, "the pop-up to close")


@test
def the_window_shows_the_entry_screen(app):
    app.window(timeout=120)
    app.wait_painted(timeout=60)
    image = app.capture("large_class")
    assert app.client_pixel(image, ENTREE[0] + 550, ENTREE[1] + 300) == LIST_GREEN, "no entry screen"
    assert app.caption() == "Zedix."
    app.focus()


@test
def the_list_begins_with_the_first_pupil_in_the_locales_order(app):
    choose_from_the_list(app, "Home")
    expected = f" Zedix. Tu es {FIRST_PUPIL} et tu joues au niveau {LEVELS[FIRST_PUPIL]}."
    wait_until(lambda: app.caption() == expected, 30, f"{FIRST_PUPIL!r} loaded")


@test
def the_list_ends_with_the_last_pupil_in_the_locales_order(app):
    choose_from_the_list(app, "End")
    expected = f" Zedix. Tu es {LAST_PUPIL} et tu joues au niveau {LEVELS[LAST_PUPIL]}."
    wait_until(lambda: app.caption() == expected, 30, f"{LAST_PUPIL!r} loaded")


if __name__ == "__main__":
    raise SystemExit(main(large_class()))
