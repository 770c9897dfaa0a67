#!/usr/bin/python3
"""zedix-bilan over a class folder that zedix itself wrote in real games: two pupils
register and play (one passes level 1), then the report runs over the folder; its
CSV files must hold what the pupils' files hold, the folder must be left as it was,
and the HTML page, rendered in headless Chromium, must show its charts (their colours
are looked for in the screenshot) and print on A4."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from bilan_e2e import BILAN, chromium, read_csv, snapshot
from zedix_e2e import ARTIFACTS, Image, Zedix, main, test, wait_until
from zedix_play import answer, exercise, in_scratch_folder, next_exercise_or_end, start_game

PUPILS = ("Léa", "Zoé; \"Max\"")
SPEED = 10                 # a level-1 game lasts 30 s
GAME_S = 100 * 3 / SPEED   # levels 1 and 2: 100 ticks of 3 s
LEVEL_COLOURS = {1: (0x4e, 0x79, 0xa7), 2: (0x76, 0xb7, 0xb2)}  # as the page draws them
RESULT = re.compile(r"^(\d+)-(\d+)-(\d\d) -> Niveau (-?\d+)\. Nombres (-?\d+) à (-?\d+) : (\d+) point\(s\)\.$")


class Class:
    def __init__(self, workdir):
        self.workdir = workdir
        self.folder = workdir / "Eleves" / "TAVEX"
        self.out = workdir / "sorties"
        self.app = None

    def start(self, name):
        self.app = Zedix(name=name, speed=SPEED, workdir=self.workdir).start()
        app = self.app
        app.ready()
        return app

    def choose_and_play(self, pupil):
        app = self.app
        app.choose(pupil)
        wait_until(lambda: app.is_sensitive("Jouer", "push button"), 5, '"Jouer" to be enabled')
        app.click_button("Jouer")
        start_game(app)


def games_in(path):
    """The result lines of a pupil's file, read here on their own."""
    games = []
    for line in Path(path).read_text(encoding="utf-8").split("\n")[3:]:
        if line:
            m = RESULT.match(line)
            assert m, f"{path}: line {line!r}"
            d, mo, y, level, low, high, points = m.groups()
            games.append((f"20{y}-{int(mo):02d}-{int(d):02d}", level, low, high, points))
    return games


def score(app):
    """One point, the Z filled as a pupil fills it; True when a next exercise follows."""
    wait_until(lambda: app.is_sensitive("Vérifier", "push button"), 5, "an exercise")
    work = exercise(app)
    answer(app, work, work["Edit1"])
    return next_exercise_or_end(app)


@test
def pupils_play_real_games(state):
    app = state.start("bilan-class-1")
    for pupil in PUPILS:
        app.register(pupil)
    # Léa: a game of ten points at level 1, which moves her up to level 2...
    state.choose_and_play(PUPILS[0])
    for scored in range(10):
        if not score(app):
            raise AssertionError(f"the clock ran out after {scored + 1} point(s)")
    assert app.dialog(timeout=GAME_S + 20) == "C'est fini pour cette fois."
    app.close_dialog()
    app.focus()
    wait_until(lambda: app.is_showing("Continuer", "push button"), 5, "the end panel")
    # ...then two points at level 2, recorded by "Quitter".
    app.click_button("Continuer")
    start_game(app)
    for _ in range(2):
        assert score(app), "the game ended early"
    app.menu_command("Fichier", "Quitter")
    assert app.wait_exit(10) == 0
    # Zoé: three points at level 1, recorded when the window closes.
    app = state.start("bilan-class-2")
    state.choose_and_play(PUPILS[1])
    for _ in range(3):
        assert score(app), "the game ended early"
    app.close()
    assert app.wait_exit(10) == 0
    assert len(games_in(state.folder / PUPILS[0])) == 2 and len(games_in(state.folder / PUPILS[1])) == 1


@test
def the_report_matches_the_files_and_leaves_the_folder_as_it_was(state):
    before = snapshot(state.folder)
    state.out.mkdir()
    env = dict(os.environ, LC_ALL="fr_FR.UTF-8")
    result = subprocess.run([str(BILAN), "--csv-eleves", state.out / "eleves.csv", "--csv-parties",
                             state.out / "parties.csv", "--html", state.out / "bilan.html"],
                            cwd=state.workdir, env=env, capture_output=True, timeout=60)
    assert result.returncode == 0, result.stderr.decode()
    assert snapshot(state.folder) == before, "the class folder changed"
    table = result.stdout.decode()
    (ARTIFACTS / "bilan-class-table.txt").write_text(table, encoding="utf-8")
    assert table.splitlines()[0].startswith("Élève") and "Classe (2 élèves)" in table, table

    lea, zoe = games_in(state.folder / PUPILS[0]), games_in(state.folder / PUPILS[1])
    rows = {r[0]: r for r in read_csv((state.out / "eleves.csv").read_bytes())[1:-1]}
    assert list(rows) == list(PUPILS), list(rows)
    best = max(int(g[4]) for g in lea)
    assert rows[PUPILS[0]][1:7] == ["2", "2", lea[-1][0], f"{(int(lea[0][4]) + 2) / 2:.1f}".replace(".", ","),
                                    str(best), "1"], rows[PUPILS[0]]
    assert rows[PUPILS[1]][1:7] == ["1", "1", zoe[0][0], "3,0", "3", "0"], rows[PUPILS[1]]
    played = [tuple(r) for r in read_csv((state.out / "parties.csv").read_bytes())[1:]]
    expected = [(PUPILS[0], *g) for g in lea] + [(PUPILS[1], *g) for g in zoe]
    assert played == expected, f"{played} != {expected}"


@test
def the_page_shows_its_charts_in_a_browser(state):
    page = state.out / "bilan.html"
    shot = ARTIFACTS / "bilan-class-page.png"
    shot.unlink(missing_ok=True)
    result = chromium("--window-size=1000,1500", f"--screenshot={shot}", page.as_uri())
    assert shot.exists(), f"no screenshot: {result.stderr.decode()[-2000:]}"
    ppm = subprocess.run(["convert", str(shot), "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    image = Image.from_ppm(ppm)
    counts = {level: 0 for level in LEVEL_COLOURS}
    for y in range(0, image.height, 2):
        row = image.rgb[3 * y * image.width:3 * (y + 1) * image.width]
        for x in range(0, image.width, 2):
            pixel = tuple(row[3 * x:3 * x + 3])
            for level, colour in LEVEL_COLOURS.items():
                if pixel == colour:
                    counts[level] += 1
    # Level 1: the class chart's bar (Zoé) and Léa's and Zoé's level-1 games; level 2:
    # the class chart's bar (Léa) and Léa's level-2 game.
    assert counts[1] > 500 and counts[2] > 500, f"chart pixels per level colour: {counts}"


@test
def the_page_prints_on_a4(state):
    pdf = state.out / "bilan.pdf"
    result = chromium("--no-pdf-header-footer", f"--print-to-pdf={pdf}", (state.out / "bilan.html").as_uri())
    assert pdf.exists(), f"no PDF: {result.stderr.decode()[-2000:]}"
    shutil.copy(pdf, ARTIFACTS / "bilan-class-page.pdf")
    boxes = re.findall(rb"/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\]", pdf.read_bytes())
    assert boxes, "no page size in the PDF"
    for width, height in boxes:  # A4 is 595 x 842 points
        assert abs(float(width) - 595.3) < 2 and abs(float(height) - 841.9) < 2, boxes


if __name__ == "__main__":
    sys.exit(main(in_scratch_folder(Class, "zedix-bilan-class-")))
