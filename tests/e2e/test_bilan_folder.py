#!/usr/bin/python3
"""zedix-bilan from the outside, on hand-made class folders: its command line and exit
statuses, the CSV files read back with Python's own CSV reader (hostile names
included), the class folder left exactly as it was, a read-only folder read by an
unprivileged user, outputs written whole or not at all, and a file rewritten by
rename while it is being read. No window is needed."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

from bilan_e2e import BILAN, read_csv, snapshot
from zedix_e2e import REPO, main, skip, test

NOBODY = 65534

# Names as a pupil may type them: anything but "/".
HOSTILE = ['Zoé; "la grande"', "  deux espaces", "ligne\ncoupée", "Ambre-Éloïse", "李小龙", ".point",
           "=1+1", "virgule, point"]


def bilan(*args, cwd=None, user=None, env_extra=None):
    env = dict(os.environ, LC_ALL="fr_FR.UTF-8")
    env.update(env_extra or {})
    command = [str(BILAN), *map(str, args)]
    if user is not None:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", "--"] + command
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, timeout=60)


def game(day, month, year, level, points):
    low, high = {1: (20, 59), 2: (40, 99), 3: (20, 109), 8: (99, 199)}.get(level, (50, 119))
    return f"{day}-{month}-{year:02d} -> Niveau {level}. Nombres {low} à {high} : {points} point(s).\n"


def make_class(root):
    """A class folder with hostile names, a pipe, a directory, a 100 MB file, a bad
    level line and a hand-edited line. Returns (folder, the games per pupil)."""
    folder = Path(root) / "Eleves" / "TAVEX"
    folder.mkdir(parents=True)
    games = {}
    for i, name in enumerate(HOSTILE):
        rows = [(1 + i, 9, 23, 1, 4 + i), (2 + i, 10, 24, 1, 10 + i), (3 + i, 1, 25, 2, 3)]
        games[name] = rows
        body = "".join(game(*row) for row in rows)
        (folder / name).write_text("Ton niveau :\n2\nTes résultats :\n" + body, encoding="utf-8")
    with open(folder / "Léo", "w", encoding="utf-8") as f:
        f.write("Ton niveau :\n9\nTes résultats :\n" + game(4, 4, 24, 8, 12) + "écrit à la main\n")
    games["Léo"] = [(4, 4, 24, 8, 12)]
    (folder / "Mauvais niveau").write_text("Ton niveau :\ntrois\n", encoding="utf-8")
    os.mkfifo(folder / "tube")
    (folder / "un dossier").mkdir()
    with open(folder / "énorme", "wb") as f:  # 100 MB, sparse: its size alone refuses it
        f.truncate(100 * 1024 * 1024)
    return folder, games


class Scratch:
    def __enter__(self):
        self.root = Path(tempfile.mkdtemp(prefix="zedix-bilan-"))
        os.chmod(self.root, 0o755)
        return self.root

    def __exit__(self, *exc):
        for path in [self.root, *self.root.rglob("*")]:
            if path.is_dir() and not path.is_symlink():
                os.chmod(path, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)


@test
def help_version_and_exit_statuses():
    out = bilan("--help")
    text = out.stdout.decode()
    assert out.returncode == 0, out
    for expected in ("Utilisation", "--dossier=DOSSIER", "--csv-eleves=FICHIER", "--csv-parties=FICHIER",
                     "--html=FICHIER", "--depuis=JJ/MM/AAAA", "--inactif-depuis=N", "--classe=NOM", "--ouvrir",
                     "--sans-detail", "--version", "Options de l’aide"):
        assert expected in text, f"{expected!r} not in the help:\n{text}"
    # Within 80 columns, and still readable where the terminal knows no accents.
    assert max(len(line) for line in text.splitlines()) <= 80, text
    plain = bilan("--help", env_extra={"LC_ALL": "C"}).stdout
    assert plain.isascii() and b"?" not in plain.replace(b"[OPTION...]", b""), plain.decode("ascii", "replace")
    assert b"Lit les fichiers des eleves" in plain, plain
    # One version everywhere: the project's (CMakeLists.txt).
    project = re.search(r"project\(zedix VERSION (\S+)", (REPO / "CMakeLists.txt").read_text()).group(1)
    out = bilan("--version")
    assert out.returncode == 0 and out.stdout.decode() == f"zedix-bilan {project}\n", out
    with Scratch() as root:
        (root / "Eleves" / "TAVEX").mkdir(parents=True)
        cases = [(("--inconnue",), 2, "Option inconnue --inconnue"),
                 (("--depuis", "2024-13-01"), 2, "date invalide pour --depuis : « 2024-13-01 »"),
                 (("--depuis", "1/9/2024"), 2, "attendu JJ/MM/AAAA ou AAAA-MM-JJ"),
                 (("--inactif-depuis", "0"), 2, "nombre de jours invalide pour --inactif-depuis : « 0 »"),
                 (("--ouvrir", "--html", "-"), 2, "--ouvrir ouvre un fichier"),
                 (("--depuis", "2023-02-29"), 2, "date invalide"),
                 (("en-trop",), 2, "argument en trop : « en-trop »"),
                 (("--csv-eleves", "-", "--html", "-"), 2, "une seule sortie"),
                 (("--csv-eleves", "x.csv", "--csv-parties", "x.csv"), 2, "« x.csv » est donné pour deux sorties"),
                 (("--html", "Eleves/TAVEX/bilan.html"), 2, "rien ne s'écrit dans le dossier de la classe"),
                 (("--dossier", "absent"), 1, "dossier de la classe introuvable : « absent/ »"),
                 (("--dossier", "Eleves/TAVEX", "--html", "pas/de/dossier/bilan.html"), 1, "impossible d'écrire")]
        for args, status, message in cases:
            out = bilan(*args, cwd=root)
            err = out.stderr.decode()
            assert out.returncode == status, f"{args}: status {out.returncode}, stderr {err}"
            assert message in err, f"{args}: {message!r} not in {err!r}"
            if status == 2 and "dossier" not in message:
                assert "Utilisation" in err, f"{args}: no usage on standard error: {err!r}"
            assert out.stdout == b"", f"{args}: wrote on standard output: {out.stdout!r}"
        assert list((root / "Eleves" / "TAVEX").iterdir()) == [], "something was written into the class folder"
        assert not (root / "pas").exists()
        out = bilan(cwd=root / "Eleves")  # no ./Eleves/TAVEX/ below the working directory
        assert out.returncode == 1 and "« ./Eleves/TAVEX/ »" in out.stderr.decode(), out


def in_csv(name):
    """A name as the CSV files write it: one that a spreadsheet would run as a formula
    gets an apostrophe in front."""
    return "'" + name if name[:1] in ("=", "+", "-", "@", "\t", "\r") else name


@test
def csv_files_read_back_intact_and_the_folder_is_untouched():
    with Scratch() as root:
        folder, games = make_class(root)
        before = snapshot(folder)
        out_dir = root / "sorties"
        out_dir.mkdir()
        out = bilan("--csv-eleves", out_dir / "eleves.csv", "--csv-parties", out_dir / "parties.csv",
                    "--html", out_dir / "bilan.html", cwd=root)
        assert out.returncode == 0, out.stderr.decode()
        assert snapshot(folder) == before, "the class folder changed"
        assert sorted(p.name for p in out_dir.iterdir()) == ["bilan.html", "eleves.csv", "parties.csv"], \
            "temporary files left beside the outputs"

        pupils = read_csv((out_dir / "eleves.csv").read_bytes())
        assert pupils[0] == ["Élève", "Niveau", "Parties", "Dernière partie", "Moyenne des 5 dernières parties",
                             "Meilleure partie", "Niveaux gagnés", "À suivre", "Remarques", "Exercices vérifiés",
                             "Erreurs au premier saut (%)", "Erreurs au deuxième saut (%)",
                             "Erreurs au troisième saut (%)", "Erreurs à la différence (%)", "Ce qui bloque"], pupils[0]
        rows = {row[0]: row for row in pupils[1:-1]}
        expected_names = {in_csv(n) for n in HOSTILE} | {"Léo", "Mauvais niveau", "tube", "énorme"}
        assert set(rows) == expected_names, set(rows) ^ expected_names
        name = 'Zoé; "la grande"'
        assert rows[name][1:7] == ["2", "3", "2025-01-03", "5,7", "10", "1"], rows[name]
        assert rows["Léo"][1:7] == ["fini", "1", "2024-04-04", "12,0", "12", "1"], rows["Léo"]
        assert rows["Léo"][8] == "1 ligne non reconnue", rows["Léo"]
        assert "niveau illisible" in rows["Mauvais niveau"][8], rows["Mauvais niveau"]
        assert "pas un fichier ordinaire" in rows["tube"][8], rows["tube"]
        assert "trop grand" in rows["énorme"][8], rows["énorme"]
        assert rows["Léo"][7] == "sans partie, fini", rows["Léo"]  # its last game was in 2024
        assert rows["Léo"][-1] == "pas de réponses enregistrées", rows["Léo"]
        assert pupils[-1][0] == "Classe (12 élèves)" and pupils[-1][2] == str(3 * len(HOSTILE) + 1), pupils[-1]

        played = read_csv((out_dir / "parties.csv").read_bytes())
        assert played[0] == ["Élève", "Date", "Niveau joué", "Nombre min", "Nombre max", "Points"], played[0]
        expected = sorted((in_csv(n), f"20{y}-{m:02d}-{d:02d}", str(lv), str(p)) for n, rows_ in games.items()
                          for d, m, y, lv, p in rows_)
        got = sorted((r[0], r[1], r[2], r[5]) for r in played[1:])
        assert got == expected, f"games read back {got} != {expected}"

        page = (out_dir / "bilan.html").read_text(encoding="utf-8")
        assert "Zoé; &quot;la grande&quot;" in page and "李小龙" in page
        assert "src=" not in page


@test
def a_read_only_folder_read_by_an_unprivileged_user():
    if os.geteuid() != 0 and shutil.which("setpriv") is None:
        skip("neither root nor setpriv: cannot try an unprivileged reader")
    with Scratch() as root:
        folder, _ = make_class(root)
        for path in folder.rglob("*"):
            if path.is_file():
                os.chmod(path, 0o444)
        os.chmod(folder / "un dossier", 0o555)
        os.chmod(folder, 0o555)
        os.chmod(folder.parent, 0o555)
        out_dir = root / "sorties"
        out_dir.mkdir()
        os.chmod(out_dir, 0o777)
        before = snapshot(folder)
        user = NOBODY if os.geteuid() == 0 else None
        out = bilan("--dossier", folder, "--csv-eleves", out_dir / "eleves.csv", "--html", out_dir / "b.html",
                    cwd=out_dir, user=user)
        assert out.returncode == 0, out.stderr.decode()
        assert snapshot(folder) == before, "the read-only class folder changed"
        rows = {r[0]: r for r in read_csv((out_dir / "eleves.csv").read_bytes())[1:-1]}
        assert rows["Ambre-Éloïse"][2] == "3" and rows["Ambre-Éloïse"][8] == "", rows["Ambre-Éloïse"]
        # A pupil's file that this user may not read is listed with the reason.
        os.chmod(folder, 0o755)
        os.chmod(folder / "Léo", 0o000)
        out = bilan("--dossier", folder, "--csv-eleves", "-", cwd=out_dir, user=user)
        rows = {r[0]: r for r in read_csv(out.stdout)[1:-1]}
        if user is None and os.geteuid() == 0:
            skip("root reads any file")
        assert rows["Léo"][8] == "lecture refusée (droits d'accès)", rows["Léo"]


@test
def outputs_are_written_whole_or_not_at_all():
    with Scratch() as root:
        folder, _ = make_class(root)
        # Standard output that cannot take the data: a failure, not a success.
        with open("/dev/full", "wb") as full:
            result = subprocess.run([str(BILAN), "--dossier", str(folder), "--csv-parties", "-"],
                                    stdout=full, stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="fr_FR.UTF-8"))
        assert result.returncode == 1 and "écriture impossible" in result.stderr.decode(), result
        with open("/dev/full", "wb") as full:  # the table alone, too
            result = subprocess.run([str(BILAN), "--dossier", str(folder)], stdout=full, stderr=subprocess.PIPE,
                                    env=dict(os.environ, LC_ALL="fr_FR.UTF-8"))
        assert result.returncode == 1 and "écriture impossible" in result.stderr.decode(), result
        # A directory where the output cannot be made: the old file stays as it was.
        if os.geteuid() == 0 and shutil.which("setpriv") is None:
            skip("root writes anywhere and setpriv is missing")
        locked = root / "verrouille"
        locked.mkdir()
        (locked / "eleves.csv").write_text("ancien\n")
        os.chmod(locked / "eleves.csv", 0o666)
        os.chmod(locked, 0o555)
        out = bilan("--dossier", folder, "--csv-eleves", locked / "eleves.csv", cwd=root,
                    user=NOBODY if os.geteuid() == 0 else None)
        assert out.returncode == 1, out
        assert "impossible d'écrire" in out.stderr.decode(), out.stderr.decode()
        assert (locked / "eleves.csv").read_text() == "ancien\n"
        assert sorted(p.name for p in locked.iterdir()) == ["eleves.csv"]


@test
def a_file_replaced_while_it_is_read_is_read_whole():
    """The pupil's program rewrites a file by renaming a new one over it: every run
    must see one whole version, never a mix or a part."""
    with Scratch() as root:
        folder = root / "classe"
        folder.mkdir()
        spare = root / "ecriture"
        spare.mkdir()
        versions = []
        for n in (2000, 3000):
            versions.append("Ton niveau :\n3\nTes résultats :\n" + game(7, 1, 10, 3, 12) * n)
        (folder / "Léa").write_text(versions[0], encoding="utf-8")
        stop = threading.Event()

        def rewrite():
            i = 0
            while not stop.is_set():
                i += 1
                temporary = spare / "Léa.tmp"
                temporary.write_text(versions[i % 2], encoding="utf-8")
                os.rename(temporary, folder / "Léa")

        writer = threading.Thread(target=rewrite)
        writer.start()
        try:
            seen = set()
            for _ in range(30):
                out = bilan("--dossier", folder, "--csv-eleves", "-")
                assert out.returncode == 0, out.stderr.decode()
                seen.add(read_csv(out.stdout)[1][2])
        finally:
            stop.set()
            writer.join()
        assert seen <= {"2000", "3000"}, f"a run saw a partial file: {seen}"
        print(f"  versions seen: {sorted(seen)}", flush=True)


@test
def depuis_keeps_the_games_from_that_day_on():
    with Scratch() as root:
        folder = root / "Eleves" / "TAVEX"
        folder.mkdir(parents=True)
        (folder / "Tom").write_text("Ton niveau :\n2\nTes résultats :\n" + game(31, 8, 24, 1, 11)
                                    + game(1, 9, 24, 2, 4) + game(2, 9, 24, 2, 6), encoding="utf-8")
        for since in ("2024-09-01", "01/09/2024"):
            out = bilan("--depuis", since, "--csv-eleves", "-", cwd=root)
            row = read_csv(out.stdout)[1]
            assert row[:7] == ["Tom", "2", "2", "2024-09-02", "5,0", "6", "0"], (since, row)
        out = bilan("--depuis", "2024-09-01", cwd=root)
        table = out.stdout.decode()
        assert out.returncode == 0 and "Tom" in table and "02/09/2024" in table, table
        # No game since: the last one played is still shown.
        row = read_csv(bilan("--depuis", "01/01/2025", "--csv-eleves", "-", cwd=root).stdout)[1]
        assert row[:4] == ["Tom", "2", "0", "2024-09-02"], row


if __name__ == "__main__":
    if not BILAN.exists():
        print(f"{BILAN} is not built")
        print("0 passed, 1 failed, 0 skipped")
        sys.exit(1)
    sys.exit(main())
