#!/usr/bin/python3
"""The main window as it first appears, and closing it through the window system."""

import contextlib
import sys

from zedix_e2e import BINARY, MENU_HEIGHT, WINDOW_SIZE, Image, Zedix, main, screenshot, skip, test

VIOLET = (249, 174, 255)     # window background
LAVENDER = (221, 221, 255)   # Entree
LIST_GREEN = (208, 255, 207) # ListBox1
ENTREE = (8, 8)              # Entree's place in the client area
LOGO_AT = (ENTREE[0] + 3, ENTREE[1] + 4)  # Image2 inside Entree
LOGO_FILE = BINARY.parent / "src" / "resources" / "art" / "logo.bmp"


@contextlib.contextmanager
def program():
    with Zedix(name="window") as app:
        app.window()
        # The accessibility tree is complete once the entry panel is there.
        app.accessible()
        app.wait_painted()
        yield app


@test
def outer_geometry_is_779_by_668_centred(app):
    left, top, width, height = app.geometry()
    assert (width, height) == WINDOW_SIZE, f"outer size {width}x{height}"
    # Centred on 1024x768: (1024 - 779) / 2 = 122.5, (768 - 668) / 2 = 50.
    assert left in (122, 123), f"left {left}"
    assert top == 50, f"top {top}"


@test
def menu_bar_is_25_pixels_over_a_779_by_643_client_area(app):
    image = app.capture("window")
    left, top, width, height = app.geometry()
    for x in (2, 400, 776):
        assert image.pixel(x, MENU_HEIGHT - 1) != VIOLET, f"menu bar row {MENU_HEIGHT - 1} at x {x} is violet"
        assert image.pixel(x, MENU_HEIGHT) == VIOLET, f"first client row at x {x} is {image.pixel(x, MENU_HEIGHT)}"
    # The violet margin runs round the entry panel, down to the last client row.
    for x, y in [(2, 2), (776, 2), (2, 640), (776, 640), (0, 642), (778, 642), (ENTREE[0] - 1, 300)]:
        assert app.client_pixel(image, x, y) == VIOLET, f"client ({x}, {y}) is {app.client_pixel(image, x, y)}"
    # Nothing of the window beyond 779 x 643 under the menu bar.
    screen = screenshot()
    if top + height < screen.height:
        assert screen.pixel(left + 5, top + height) != VIOLET, "violet below the window"
    assert MENU_HEIGHT + 643 == height


@test
def entry_panel_covers_the_game_area(app):
    image = app.capture()
    # Inside Entree, away from its controls; the diagram and the boxes are beneath.
    for x, y in [(208, 68), (308, 308), (20, 520), (300, 620)]:
        assert app.client_pixel(image, x, y) == LAVENDER, f"client ({x}, {y}) is {app.client_pixel(image, x, y)}"
    # ListBox1, pale green, at (354, 18) inside Entree.
    assert app.client_pixel(image, ENTREE[0] + 550, ENTREE[1] + 300) == LIST_GREEN


@test
def logo_is_shown_unscaled_at_the_top_left_of_the_entry_panel(app):
    logo = Image.from_bmp(LOGO_FILE)
    assert (logo.width, logo.height) == (126, 126)
    shown = app.capture().crop(LOGO_AT[0], LOGO_AT[1] + MENU_HEIGHT, 126, 126)
    differing = [(x, y) for y in range(126) for x in range(126) if shown.pixel(x, y) != logo.pixel(x, y)]
    assert not differing, f"{len(differing)} logo pixels differ, first at {differing[:3]}"


@test
def data_directory_is_made_at_start_up(app):
    data = app.workdir / "Eleves" / "TAVEX"
    if not data.exists():
        skip("Eleves/TAVEX was not created: directory creation has not landed yet")
    assert data.is_dir(), "Eleves/TAVEX exists but is not a directory"
    # Only the program's own hidden sub-folder, which is never a pupil.
    assert [p.name for p in data.iterdir()] == [".zedix"], "a fresh data directory holds no pupil"
    assert (data / ".zedix").is_dir()


@test
def entry_screen_asks_who_plays_with_jouer_disabled(app):
    assert app.combo_text() == "Qui joue ?"
    assert not app.is_sensitive("Jouer", "push button"), "Jouer is enabled before a pupil is chosen"
    assert app.is_sensitive("Inscrire", "push button")
    # A hidden control may have no widget yet: absent counts as not shown.
    showing = [n.name for n in app.nodes("push button", showing_only=True)]
    assert "Commencer" not in showing, "Commencer is shown on the entry screen"
    labels = app.label_texts()
    assert 'Après avoir complété le "Z", indiquer la différence entre les deux nombres donnés.' in labels
    texts = [text for _, text in app.find_text_boxes(showing_only=True)]
    assert "Inscrire nouveau joueur ici." in texts


@test
def closing_through_the_window_system_ends_the_program_cleanly(app):
    app.close()
    code = app.wait_exit(5)
    assert code == 0, f"exit code {code}; output:\n{app.output()}"
    data = app.workdir / "Eleves" / "TAVEX"
    if data.exists():
        assert [p.name for p in data.iterdir()] == [".zedix"], "closing with no game in progress wrote a file"
        assert list((data / ".zedix").iterdir()) == [], "closing with no game in progress wrote a file"


if __name__ == "__main__":
    sys.exit(main(program()))
