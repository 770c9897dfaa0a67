#!/usr/bin/python3
"""One pupil's page for the family: `zedix-bilan --eleve NOM --html FICHIER` on a
small class whose pupil Léa always gets the first jump wrong. Printed by headless
Chromium it is one A4 page that names her and says what to practise; an unknown
name, or one that tries to be a path, is refused with status 1 and nothing
written."""

import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from bilan_e2e import BILAN, chromium, snapshot
from zedix_e2e import ARTIFACTS, main, test

TODAY = datetime.date.today()


def result_line(days_ago, level, points):
    day = TODAY - datetime.timedelta(days=days_ago)
    return f"{day.day}-{day.month}-{day.year % 100:02d} -> Niveau {level}. Nombres 50 à 119 : {points} point(s).\n"


def record_line(days_ago, wrong, second):
    """A check as the pupils' program records it: R1, the game, the time, the level,
    start and arrival, the six boxes, the four wrong flags (tab-separated)."""
    day = TODAY - datetime.timedelta(days=days_ago)
    return "\t".join(["R1", "0123456789abcdef0123456789abcdef", f"{day.isoformat()}T10:00:{second:02d}", "4", "37",
                      "86", "40", "80", "5", "40", "6", "51", wrong]) + "\n"


class Scratch:
    def __init__(self, root):
        self.root = root
        self.folder = root / "CM1-B" / "Eleves" / "TAVEX"
        kept = self.folder / ".zedix" / "parties" / "Léa"  # the pupil's folder of the private sub-folder
        kept.mkdir(parents=True)
        games = "".join(result_line(20 - d, 3 if d < 5 else 4, 11 if d == 4 else 3 + d % 5) for d in range(20))
        (self.folder / "Léa").write_text("Ton niveau :\n4\nTes résultats :\n" + games, encoding="utf-8")
        (self.folder / "Tom").write_text("Ton niveau :\n2\nTes résultats :\n" + result_line(3, 2, 7),
                                         encoding="utf-8")
        checks = "".join(record_line(5 - d % 5, "1000" if d % 3 else "0000", d % 60) for d in range(40))
        (kept / "lot.0123456789abcdef0123456789abcdef").write_text(checks, encoding="utf-8")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)


def bilan(state, *args):
    return subprocess.run([str(BILAN), *map(str, args)], cwd=state.root / "CM1-B", capture_output=True, timeout=60,
                          env=dict(os.environ, LC_ALL="fr_FR.UTF-8", XDG_CACHE_HOME=str(state.root / "cache")))


@test
def the_family_page_prints_on_one_a4_page_with_the_name_and_the_advice(state):
    page = state.root / "lea.html"
    result = bilan(state, "--eleve", "Léa", "--html", page)
    assert result.returncode == 0, result.stderr.decode()
    shutil.copy(page, ARTIFACTS / "bilan-family.html")
    pdf = state.root / "lea.pdf"
    printed = chromium("--no-pdf-header-footer", f"--print-to-pdf={pdf}", page.as_uri())
    assert pdf.exists(), printed.stderr.decode()[-2000:]
    shutil.copy(pdf, ARTIFACTS / "bilan-family.pdf")
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    assert re.search(r"^Pages:\s+1$", info, re.M), info
    assert re.search(r"^Page size:\s+59[45]\.\d+ x 841\.\d+ pts \(A4\)", info, re.M), info
    text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True, text=True,
                          check=True).stdout
    flat = " ".join(text.replace("\u00a0", " ").replace("\u202f", " ").split())
    for said in ("Le bilan de Léa sur Zedix", "Léa est au niveau 4 sur 8", "Ce qui va bien", "À travailler",
                 "Le plus difficile est le premier saut", "Combien pour aller de 37 à 40", "Pour les parents"):
        assert said in flat, f"{said!r} not in the printed page:\n{text}"
    assert "Tom" not in flat, text
    subprocess.run(["pdftoppm", "-r", "60", "-png", str(pdf), str(ARTIFACTS / "bilan-family-page")], check=True)


@test
def an_unknown_pupil_is_refused_and_nothing_is_written(state):
    before = snapshot(state.root)
    for name in ("Inconnu", "../CM1-B/Eleves/TAVEX/Léa", "./Tom", "Tom/", ".zedix", "léa", ""):
        result = bilan(state, "--eleve", name, "--html", state.root / "autre.html")
        assert result.returncode == 1, (name, result.returncode, result.stderr.decode())
        said = result.stderr.decode()
        assert "pas de fichier d'élève à ce nom dans le dossier de la classe" in said and name in said, said
    assert snapshot(state.root) == before, "a refused name left something behind"
    # The page needs a file to go to, and CSV files are the class's.
    for args in (("--eleve", "Léa"), ("--eleve", "Léa", "--html", "x.html", "--csv-eleves", "x.csv")):
        result = bilan(state, *args)
        assert result.returncode == 2 and "--eleve" in result.stderr.decode(), (args, result)


@test
def the_page_opened_from_the_cache_is_named_after_nothing_typed(state):
    browser = state.root / "bin"
    browser.mkdir()
    asked = state.root / "asked"
    opener = browser / "xdg-open"
    opener.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{asked}'\n")
    opener.chmod(0o755)
    result = subprocess.run([str(BILAN), "--ouvrir", "--eleve", "Léa"], cwd=state.root / "CM1-B",
                            capture_output=True, timeout=60,
                            env=dict(os.environ, LC_ALL="fr_FR.UTF-8", XDG_CACHE_HOME=str(state.root / "cache"),
                                     PATH=f"{browser}:{os.environ['PATH']}"))
    page = state.root / "cache" / "zedix" / "fiche-eleve.html"
    assert page.exists(), (result.returncode, result.stderr.decode())
    assert "Le bilan de Léa sur Zedix" in page.read_text(encoding="utf-8")
    assert [p.name for p in (state.root / "cache" / "zedix").iterdir()] == ["fiche-eleve.html"]


if __name__ == "__main__":
    if not BILAN.exists():
        print(f"{BILAN} is not built")
        print("0 passed, 1 failed, 0 skipped")
        sys.exit(1)
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    sys.exit(main(Scratch(Path(tempfile.mkdtemp(prefix="zedix-bilan-family-")))))
