#!/usr/bin/python3
"""zedix-bilan over a school's folder of 100,000 pupils, under an address-space
limit far below what holding the class in memory takes: every output (the
terminal table, both CSV files and the page) is still written whole, the pupils in
the entry screen's order. Not timed: the benchmark (bench/bilan_bench.py) measures."""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from bilan_e2e import BILAN, read_csv
from zedix_e2e import main, test

PUPILS = 100_000
# Virtual memory, not resident: the program, its libraries and its buffers.
LIMIT_MIB = 96
GAMES = "".join(f"{d}-3-24 -> Niveau 1. Nombres 20 à 59 : {d % 12 + 1} point(s).\n" for d in range(1, 6))


def limited():
    limit = LIMIT_MIB << 20
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


class School:
    def __enter__(self):
        self.root = Path(tempfile.mkdtemp(prefix="zedix-bilan-large-"))
        self.folder = self.root / "Eleves" / "TAVEX"
        self.folder.mkdir(parents=True)
        body = "Ton niveau :\n2\nTes résultats :\n" + GAMES
        for i in range(PUPILS):
            with open(self.folder / f"Élève {i:06d}", "w", encoding="utf-8") as f:
                f.write(body)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)


@test
def a_school_folder_is_reported_whole_within_a_small_memory(school):
    out = school.root / "sorties"
    out.mkdir()
    with open(out / "tableau.txt", "wb") as table:
        result = subprocess.run([str(BILAN), "--csv-eleves", out / "eleves.csv", "--csv-parties",
                                 out / "parties.csv", "--html", out / "bilan.html"],
                                cwd=school.root, stdout=table, stderr=subprocess.PIPE, preexec_fn=limited,
                                env=dict(os.environ, LC_ALL="fr_FR.UTF-8"), timeout=300)
    assert result.returncode == 0, f"status {result.returncode} under {LIMIT_MIB} MiB: {result.stderr.decode()[-500:]}"

    rows = read_csv((out / "eleves.csv").read_bytes())
    assert len(rows) == PUPILS + 2, len(rows)
    assert rows[1][0] == "Élève 000000" and rows[-2][0] == f"Élève {PUPILS - 1:06d}", (rows[1], rows[-2])
    assert rows[-1][:3] == [f"Classe ({PUPILS:,} élèves)".replace(",", ""), "2,0", str(5 * PUPILS)], rows[-1]
    with open(out / "parties.csv", "rb") as games:
        assert sum(1 for _ in games) == 5 * PUPILS + 1
    page = (out / "bilan.html").read_text(encoding="utf-8")
    assert page.count("<tr data-i=") == PUPILS and page.endswith("</html>\n"), page[-200:]
    assert page.index("Élève 000000") < page.index(f"Élève {PUPILS - 1:06d}")
    table = (out / "tableau.txt").read_text(encoding="utf-8")
    assert f"Classe ({PUPILS} élèves)" in table, table[-2000:]
    assert sorted(p.name for p in out.iterdir()) == ["bilan.html", "eleves.csv", "parties.csv", "tableau.txt"]


if __name__ == "__main__":
    if not BILAN.exists():
        print(f"{BILAN} is not built")
        print("0 passed, 1 failed, 0 skipped")
        sys.exit(1)
    sys.exit(main(School()))
