#!/usr/bin/python3
"""What blocks, from real games: Léa plays a game under Xvfb always getting the first
jump of the Z wrong (everything else right, so every difference scores), Tom plays
one without a mistake; then the teacher's page names Léa under "premier saut" with
what to practise, and Tom nowhere there."""

import os
import re
import subprocess
import sys
from pathlib import Path

from bilan_e2e import BILAN
from zedix_e2e import ARTIFACTS, Zedix, main, skip, test, wait_until
from zedix_play import exercise, fill, in_scratch_folder, next_exercise_or_end, start_game

SPEED = 10
POINTS = 6


class Class:
    def __init__(self, workdir):
        self.workdir = workdir
        self.folder = workdir / "Eleves" / "TAVEX"
        self.app = None


def play(app, pupil, first_jump_wrong):
    app.choose(pupil)
    wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be enabled')
    app.click_button("Jouer")
    start_game(app)
    for _ in range(POINTS):
        wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 5, "an exercise")
        work = exercise(app)
        if first_jump_wrong:
            work["Edit6"] += 1  # one too many to the ten: the box turns red, the difference stays right
        for box in ("Edit3", "Edit6", "Edit4", "Edit7", "Edit8", "Edit1"):
            fill(app, box, work[box])
        wait_until(lambda: app.box_text("Edit1") == str(work["Edit1"]), 5, "the answer typed")
        app.key("Return")
        assert next_exercise_or_end(app), "the game ended early"


def recorded_checks(folder):
    """Lines of the record of answers anywhere in the private sub-folder."""
    lines = 0
    for path in (folder / ".zedix").rglob("*"):
        if path.is_file():
            lines += sum(1 for line in path.read_bytes().split(b"\n") if line.startswith(b"R1\t"))
    return lines


@test
def the_page_names_the_pupil_who_misses_the_first_jump(state):
    state.app = Zedix(name="bilan-answers", speed=SPEED, workdir=state.workdir).start()
    app = state.app
    app.ready()
    for pupil in ("Léa", "Tom"):
        app.register(pupil)
    play(app, "Léa", first_jump_wrong=True)
    app.menu_command("Fichier", "Quitter")
    assert app.wait_exit(10) == 0
    state.app = Zedix(name="bilan-answers-2", speed=SPEED, workdir=state.workdir).start()
    app = state.app
    app.ready()
    play(app, "Tom", first_jump_wrong=False)
    app.menu_command("Fichier", "Quitter")
    assert app.wait_exit(10) == 0
    state.app = None
    if recorded_checks(state.folder) == 0:
        skip("this build of zedix keeps no record of answers")

    page = state.workdir / "bilan.html"
    result = subprocess.run([str(BILAN), "--html", page], cwd=state.workdir, capture_output=True, timeout=60,
                            env=dict(os.environ, LC_ALL="fr_FR.UTF-8"))
    assert result.returncode == 0, result.stderr.decode()
    html = page.read_text(encoding="utf-8").replace("\u00a0", " ").replace("\u202f", " ")
    (ARTIFACTS / "bilan-answers.html").write_text(html, encoding="utf-8")
    block = html[html.index("<h2>Ce qui bloque</h2>"):]
    found = re.search(r"Surtout au premier saut</b>[^<]*<span class=\"nom\">([^<]*)</span> \((\d+) % des erreurs\)",
                      block)
    assert found and found.group(1) == "Léa" and found.group(2) == "100", block[:3000]
    assert "Léa se trompe surtout au premier saut : travailler les compléments à la dizaine." in html
    assert "Tom" not in block[:block.index("</section>")], block[:3000]


if __name__ == "__main__":
    sys.exit(main(in_scratch_folder(Class, "zedix-bilan-answers-")))
