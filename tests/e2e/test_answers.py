#!/usr/bin/python3
"""Answering in the real window: the key filter of the Z, the colours of a judged
submission, the score on the gauge, and the game clock running out (sped up from
outside the program with libfaketime)."""

import contextlib
import sys

import pyatspi

from zedix_e2e import ARTIFACTS, Zedix, main, screenshot, test, wait_until

RED = (221, 0, 0)
PINK = (251, 218, 252)   # the jump boxes' normal colour
WHITE = (255, 255, 255)
LIME = (0, 255, 0)       # the gauge's bar
BAR_RED = (255, 0, 0)    # its outline
PUPIL = "Léa"
# Ten times faster: a level-1 game lasts 30 s instead of 300, room enough to type.
TYPING_SPEED = 10
# Fifty times faster: the 3000 ms game clock ticks every 60 ms, a game lasts 6 s.
CLOCK_SPEED = 50


def start_game(app):
    """From the fresh entry screen to the first exercise of a game."""
    app.ready()
    app.register(PUPIL)
    app.choose(PUPIL)
    wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be enabled')
    app.click_button("Jouer")
    app.click_button("Commencer")
    wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 5, "the first exercise")


@contextlib.contextmanager
def game():
    with Zedix(name="answers", speed=TYPING_SPEED) as app:
        start_game(app)
        yield app


def exercise(app):
    """The exercise on the screen, as the pupil reads it: the start and arrival numbers,
    then the Z's tens and jumps and the difference."""
    depart, arrivee = int(app.box_text("Edit9")), int(app.box_text("Edit5"))
    first_ten, last_ten = (depart // 10 + 1) * 10, arrivee // 10 * 10
    return {"Edit3": first_ten, "Edit4": last_ten, "Edit6": first_ten - depart,
            "Edit7": last_ten - first_ten, "Edit8": arrivee - last_ten, "Edit1": arrivee - depart}


def fill(app, box, text):
    """Double-clicks a box and types into it. A box of the Z empties itself on a double
    click; in the answer box the double click selects the text, which typing replaces."""
    app.double_click_box(box)
    app.type_text(text)
    wait_until(lambda: app.box_text(box) == text, 5, f"{text!r} in {box}")


def dark_pixels(image):
    """The places of the near-black pixels: the score figures (nothing else on the
    gauge is dark: purple, green frame, lime bar, red outline)."""
    return {(x, y) for y in range(image.height) for x in range(image.width) if max(image.pixel(x, y)) < 80}


def bar_height(gauge):
    """Rows of the bar in a column near the gauge's left edge, clear of the figures."""
    return sum(1 for y in range(2, gauge.height - 2) if gauge.pixel(8, y) in (LIME, BAR_RED))


@test
def letters_typed_into_the_z_are_discarded_while_digits_and_full_stops_pass(app):
    typed = "a1b.2 Z9é"
    for box in ("Edit3", "Edit4", "Edit6", "Edit7", "Edit8"):
        app.double_click_box(box)
        assert app.box_text(box) == "", f"{box} not emptied by the double click"
        app.type_text(typed)
        # The last character typed is a letter: once the 9 is there, all has arrived.
        wait_until(lambda: app.box_text(box).endswith("9"), 5, f"the typing to reach {box}")
        assert app.box_text(box) == "1.29", f"{box} holds {app.box_text(box)!r} after typing {typed!r}"


@test
def a_wrong_jump_and_a_wrong_answer_turn_red_on_the_screen(app):
    right = exercise(app)
    wrong = dict(right, Edit7=right["Edit7"] + 10, Edit1=right["Edit1"] + 1)
    for box in ("Edit3", "Edit6", "Edit4", "Edit7", "Edit8", "Edit1"):
        fill(app, box, str(wrong[box]))
    app.key("Return")  # Enter in the answer box submits it

    def judged():
        image = app.capture()
        return image if app.box_colour(image, "Edit1") == RED else None

    image = wait_until(judged, 5, "the answer box to turn red")
    image.save_png(ARTIFACTS / "answers-wrong.png")
    colours = {box: app.box_colour(image, box) for box in ("Edit6", "Edit7", "Edit8")}
    assert colours == {"Edit6": PINK, "Edit7": RED, "Edit8": PINK}, f"jump boxes {colours}"
    assert app.box_text("Edit1") == str(wrong["Edit1"]), "the wrong answer was not kept for mending"
    question = [t for t in app.label_texts() if t.startswith("Combien pour aller de ")]
    assert question == [f"Combien pour aller de {app.box_text('Edit9')} à {app.box_text('Edit5')} ?  "
                        f"Réponse : {wrong['Edit1']}"], f"question label {question}"


@test
def a_right_answer_turns_the_answer_box_white_and_raises_the_score_on_the_gauge(app):
    before = dark_pixels(app.gauge_image())
    assert before, "no score figure on the gauge"
    right = exercise(app)
    fill(app, "Edit7", str(right["Edit7"]))
    fill(app, "Edit1", str(right["Edit1"]))
    app.click_button("Vérifier")

    def scored():
        image = app.capture()
        return image if app.box_colour(image, "Edit1") == WHITE else None

    image = wait_until(scored, 5, "the answer box to turn white")
    after = dark_pixels(app.gauge_image(image))
    assert after and after != before, "the score figures on the gauge did not change"
    # Centred on the whole gauge (120 x 418), whatever the bar's height.
    xs, ys = [x for x, _ in after], [y for _, y in after]
    centre = ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)
    assert abs(centre[0] - 60) <= 8 and abs(centre[1] - 209) <= 20, f"score figures centred on {centre}"
    # After the short pause the next exercise comes, every box back at 0.
    wait_until(lambda: app.box_text("Edit1") == "0" and app.box_text("Edit7") == "0", 5, "the next exercise")


@test
def the_sped_up_clock_fills_the_gauge_and_ends_the_game_with_the_message(app):
    app.stop()  # this test plays a game of its own, fifty times faster
    with Zedix(name="answers-clock", speed=CLOCK_SPEED) as fast:
        start_game(fast)
        heights = []
        while fast.open_dialog() is None:
            assert fast.running(), f"the program exited: {fast.output()}"
            heights.append(bar_height(fast.gauge_image()))
            assert len(heights) < 600, "the game clock did not end the game"
        assert heights == sorted(heights), f"the bar went down: {heights}"
        assert len(set(heights)) >= 3, f"the bar did not rise step by step: {heights}"

        assert fast.dialog() == "C'est fini pour cette fois."
        shot = screenshot()
        shot.save_png(ARTIFACTS / "answers-clock-message.png")
        gauge = fast.gauge_image()
        column = [gauge.pixel(8, y) for y in range(2, gauge.height - 2)]
        assert column[0] == column[-1] == BAR_RED and set(column[1:-1]) == {LIME}, "the gauge is not full at the end"
        assert not fast.is_sensitive("Vérifier", "push button"), '"Vérifier" enabled at the end'
        assert not fast.box("Edit1").getState().contains(pyatspi.STATE_SENSITIVE), "the answer box enabled at the end"
        assert not fast.is_showing("Continuer", "push button"), "the end panel came before the message closed"

        fast.close_dialog()
        fast.focus()
        wait_until(lambda: fast.is_showing("Continuer", "push button"), 5, "the end panel")
        fast.capture("answers-clock-end")
        # A game of no point records nothing.
        lines = (fast.workdir / "Eleves" / "TAVEX" / PUPIL).read_text(encoding="utf-8").split("\n")
        assert lines == ["Ton niveau :", "1", "Tes résultats :", ""], f"file {lines}"


if __name__ == "__main__":
    sys.exit(main(game()))
