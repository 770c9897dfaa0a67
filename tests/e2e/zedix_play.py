"""Playing as a pupil does: read the exercise on the screen, work out the Z, type the
answers, wait for the next exercise or the end of the game. Shared by the scripts
that need real games played."""

import contextlib
import shutil
import tempfile
from pathlib import Path

from zedix_e2e import wait_until


@contextlib.contextmanager
def in_scratch_folder(make_state, prefix):
    """A fresh working directory for a script's tests and the state they share, made by
    make_state(folder); afterwards the program left running is stopped and the folder
    removed."""
    workdir = Path(tempfile.mkdtemp(prefix=prefix))
    state = make_state(workdir)
    try:
        yield state
    finally:
        if state.app:
            state.app.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def exercise(app):
    """Reads the start and arrival numbers and works out the Z and the difference."""
    depart, arrivee = int(app.box_text("Edit9")), int(app.box_text("Edit5"))
    first_ten, last_ten = (depart // 10 + 1) * 10, arrivee // 10 * 10
    return {"Edit3": first_ten, "Edit6": first_ten - depart, "Edit4": last_ten,
            "Edit7": last_ten - first_ten, "Edit8": arrivee - last_ten, "Edit1": arrivee - depart}


def fill(app, box, value):
    # A double click empties a box of the Z; in the answer box it selects the text.
    app.double_click_box(box)
    app.type_text(str(value))


def answer(app, work, value, with_z=True):
    """Fills the Z, types the answer and presses Enter."""
    if with_z:
        for box in ("Edit3", "Edit6", "Edit4", "Edit7", "Edit8"):
            fill(app, box, work[box])
    fill(app, "Edit1", value)
    wait_until(lambda: app.box_text("Edit1") == str(value), 5, f"{value} in the answer box")
    app.key("Return")


def next_exercise_or_end(app, timeout=10):
    """After a right answer: waits for the next exercise (every box back at "0") or for
    the end of the game; True for a new exercise."""
    def settled():
        if app.open_dialog() is not None:
            return "end"
        if app.box_text("Edit1") == "0" and app.box_text("Edit3") == "0":
            return "next"
        return None

    return wait_until(settled, timeout, "the next exercise or the end of the game") == "next"


def score_one_point(app):
    """Answers the exercise on the screen rightly and waits for the next one."""
    wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 5, "an exercise")
    work = exercise(app)
    answer(app, work, work["Edit1"], with_z=False)
    assert next_exercise_or_end(app), "the game ended before the point was confirmed"


def start_game(app):
    app.click_button("Commencer")
    wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 5, "the first exercise")
