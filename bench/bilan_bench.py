#!/usr/bin/python3
"""zedix-bilan at scale, side by side in one run with plain tools over the same
files: an awk script computing the same per-pupil table (bench/bilan_table.awk)
and `cat` of every file into a pipe (the floor: reading the bytes, nothing more). Runs
alternate and each figure is the median of the paired ratios. Then the peak
memory (maximum resident set, GNU time) of the table, the page (--html) and the
games' CSV at 1x, 10x and, on request, 100x the pupils, with the time per pupil
at each scale: memory should stay flat and time grow in proportion.

    /usr/bin/python3 bench/bilan_bench.py [--pupils 1000] [--games 1000] [--runs 10]
                                          [--scales 1,10] [--before OLD-BINARY]
                                          [--records GAMES]

--scales 1,10,100 adds the 100x class (100,000 pupils x 1,000 games is 5.3 GB of
files). --before times an earlier zedix-bilan against this one, paired the same way.
--records GAMES gives every pupil of the 1x class a record of answers for its last
GAMES games (10 checks a game, the first jump often wrong) and times the report
with it against the same pupils' files without, paired, with the peak memory of each.
"""

import argparse
import datetime
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
BILAN = Path(os.environ.get("ZEDIX_BILAN_BINARY", REPO / "build" / "zedix-bilan"))
AWK_SCRIPT = REPO / "bench" / "bilan_table.awk"
LEVELS = {1: (20, 59), 2: (40, 99), 3: (20, 109), 4: (50, 119), 5: (60, 139), 6: (40, 159), 7: (50, 199),
          8: (99, 199)}


def pupil_file(rng, games):
    """A pupil's file as zedix leaves it: games from 2016 on, one a day or so, the
    level rising after each game of 10 points or more."""
    level, day = 1, datetime.date(2016, 9, 1)
    lines = []
    for _ in range(games):
        points = rng.randint(1, 14)
        low, high = LEVELS[min(level, 8)]
        lines.append(f"{day.day}-{day.month}-{day.year % 100:02d} -> Niveau {min(level, 8)}. "
                     f"Nombres {low} à {high} : {points} point(s).\n")
        if points >= 10:
            level = min(level + 1, 9)
        day += datetime.timedelta(days=rng.randint(0, 3))
    return f"Ton niveau :\n{level}\nTes résultats :\n" + "".join(lines)


def make_classes(root, pupils, games, scales):
    """One folder per scale; the smaller ones are hard links to the first files of
    the largest, so the disk holds the largest class only."""
    largest = max(scales)
    rng = random.Random(pupils * 7919 + games)
    folders = {}
    big = root / f"x{largest}" / "Eleves" / "TAVEX"
    big.mkdir(parents=True)
    for p in range(pupils * largest):
        (big / f"Élève {p:06d}").write_text(pupil_file(rng, games), encoding="utf-8")
    folders[largest] = big
    for scale in scales:
        if scale == largest:
            continue
        folder = root / f"x{scale}" / "Eleves" / "TAVEX"
        folder.mkdir(parents=True)
        for p in range(pupils * scale):
            os.link(big / f"Élève {p:06d}", folder / f"Élève {p:06d}")
        folders[scale] = folder
    return folders


def record_file(rng, games, checks_per_game=10, tallied=True):
    """A pupil's record batch as zedix folds it: one tab-separated line per check, the
    last `games` games of the past year and a half, after a head with each game's
    tally (checks, and the errors at each step: a wrong difference counts only when
    the three jumps were right); without that head when not tallied, as a batch
    written before tallies were."""
    lines, tallies = [], []
    day = datetime.date.today() - datetime.timedelta(days=games)
    for g in range(games):
        game = f"{rng.getrandbits(128):032x}"
        errors = [0, 0, 0, 0]
        for c in range(checks_per_game):
            start = rng.randint(20, 99)
            arrival = rng.randint(start + 11, 199)
            ten1, ten2 = (start // 10 + 1) * 10, arrival // 10 * 10
            wrong = "".join("1" if rng.random() < p else "0" for p in (0.3, 0.1, 0.1, 0.05))
            lines.append("\t".join(["R1", game, f"{day.isoformat()}T10:{c // 60:02d}:{c % 60:02d}", "4", str(start),
                                    str(arrival), str(ten1), str(ten2), str(ten1 - start), str(ten2 - ten1),
                                    str(arrival - ten2), str(arrival - start), wrong]) + "\n")
            for step in range(3):
                errors[step] += wrong[step] == "1"
            errors[3] += wrong == "0001"
        tallies.append("\t".join(["T1", game, day.isoformat(), str(checks_per_game), *map(str, errors)]) + "\n")
        day += datetime.timedelta(days=1)
    head = [f"C1\t{len(tallies)}\n", *tallies] if tallied else []
    return "".join(head + lines)


def records_comparison(folder, root, games, runs, tallied):
    """The same pupils with and without a record of answers: a second class folder
    whose pupils' files are hard links to the first's, the records in its .zedix/."""
    with_records = root / "records" / "Eleves" / "TAVEX"
    answers = with_records / ".zedix" / "parties"
    answers.mkdir(parents=True)
    rng = random.Random(games)
    names = sorted(f.name for f in folder.iterdir() if f.is_file())
    for name in names:
        os.link(folder / name, with_records / name)
        # As the program keeps a pupil's checks once folded from its games: a record
        # batch in the pupil's folder.
        (answers / name).mkdir()
        (answers / name / f"lot.{rng.getrandbits(128):032x}").write_text(record_file(rng, games, tallied=tallied),
                                                                         encoding="utf-8")
    size = sum(f.stat().st_size for f in answers.rglob("lot.*"))
    print(f"with a record of the last {games} games (10 checks each) for each of {len(names)} pupils, "
          f"{size / 1e6:.1f} MB of records{'' if tallied else ' without tallies'}, against without; "
          f"{runs} alternating runs each:")
    plain, recorded = folder.parent.parent, with_records.parent.parent
    for label, extra in (("table", []), ("--html", ["--html", str(root / "b.html")]),
                         ("--csv-eleves", ["--csv-eleves", str(root / "e.csv")])):
        # Each command runs from its own class: with the records, then without.
        first = ["sh", "-c", 'cd "$0" && exec "$@"', str(recorded), str(BILAN), *extra]
        second = ["sh", "-c", 'cd "$0" && exec "$@"', str(plain), str(BILAN), *extra]
        a, b, ratio, low, high = paired(first, second, root, runs)
        kib_with, _ = peak_kib([str(BILAN), *extra], recorded)
        kib_without, _ = peak_kib([str(BILAN), *extra], plain)
        print(f"  {label:12} with {a * 1000:8.1f} ms  without {b * 1000:8.1f} ms  ratio {ratio:.2f} "
              f"({low:.2f}-{high:.2f});  peak {kib_with / 1024:5.1f} MiB against {kib_without / 1024:5.1f} MiB",
              flush=True)


def timed(command, cwd):
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def paired(first, second, cwd, runs):
    """Alternating runs of two commands: (median time of each, median ratio, min, max)."""
    timed(first, cwd), timed(second, cwd)  # warm the page cache
    pairs = []
    for i in range(runs):
        if i % 2 == 0:
            a, b = timed(first, cwd), timed(second, cwd)
        else:
            b, a = timed(second, cwd), timed(first, cwd)
        pairs.append((a, b))
    ratios = [a / b for a, b in pairs]
    return (statistics.median(a for a, _ in pairs), statistics.median(b for _, b in pairs),
            statistics.median(ratios), min(ratios), max(ratios))


def peak_kib(command, cwd):
    """Maximum resident set of the command's own process, and its time, from GNU time."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M %e", *command], cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, check=True, text=True)
    kib, seconds = result.stderr.strip().splitlines()[-1].split()
    return int(kib), float(seconds)


def check_same_rows(bilan, awk, cwd):
    ours = subprocess.run(bilan + ["--csv-eleves", "-"], cwd=cwd, capture_output=True, check=True).stdout
    theirs = subprocess.run(awk, cwd=cwd, capture_output=True, check=True).stdout.decode().splitlines()
    ours_rows = sorted(tuple(r.split(";")[:7]) for r in ours.decode("utf-8-sig").split("\r\n")[1:-2])
    awk_rows = sorted(tuple(r.split("\t")[:4] + [r.split("\t")[4].replace(".", ",")] + r.split("\t")[5:7])
                      for r in theirs)
    assert ours_rows == awk_rows, "zedix-bilan and awk disagree"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pupils", type=int, default=1000)
    parser.add_argument("--games", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--scales", default="1,10")
    parser.add_argument("--before", help="an earlier zedix-bilan to time against this one")
    parser.add_argument("--records", type=int, default=0,
                        help="also time the report with a record of answers of this many games a pupil")
    parser.add_argument("--untallied", action="store_true",
                        help="record batches without the tallies at their head, as written before them")
    args = parser.parse_args()
    scales = sorted({int(s) for s in args.scales.split(",")} | {1})
    os.environ["LC_ALL"] = "fr_FR.UTF-8"
    root = Path(tempfile.mkdtemp(prefix="zedix-bilan-bench-"))
    try:
        print(f"making {args.pupils * max(scales)} pupils x {args.games} games...", flush=True)
        folders = make_classes(root, args.pupils, args.games, scales)
        folder = folders[1]
        cwd = folder.parent.parent
        size = sum(f.stat().st_size for f in folder.iterdir())
        files = sorted(str(f) for f in folder.iterdir())
        bilan = [str(BILAN)]
        page = [str(BILAN), "--html", str(root / "bilan.html")]
        awk = ["awk", "-f", str(AWK_SCRIPT), *files]
        # Through a pipe: cat straight into /dev/null takes some kernels a slow path
        # that measures the kernel, not the reading.
        cat = ["sh", "-c", 'cat "$@" | wc -c >/dev/null', "cat", *files]
        check_same_rows(bilan, awk, cwd)

        print(f"{args.pupils} pupils x {args.games} games, {size / 1e6:.1f} MB, {args.runs} alternating runs each")
        for label, ours, theirs, name in (("table", bilan, awk, "awk, same table"),
                                          ("table", bilan, cat, "cat of the files"),
                                          ("--html", page, cat, "cat of the files")):
            a, b, ratio, low, high = paired(ours, theirs, cwd, args.runs)
            print(f"  zedix-bilan {label:7} {a * 1000:8.1f} ms   {name:17} {b * 1000:8.1f} ms   "
                  f"ratio {ratio:.2f} ({low:.2f}-{high:.2f})", flush=True)
        if args.before:
            for label, extra in (("table", []), ("--html", ["--html", str(root / "avant.html")])):
                a, b, ratio, low, high = paired(bilan + extra, [args.before, *extra], cwd, args.runs)
                print(f"  against the earlier build, {label:7} {a * 1000:8.1f} ms vs {b * 1000:8.1f} ms   "
                      f"ratio {ratio:.2f} ({low:.2f}-{high:.2f})", flush=True)

        if args.records:
            records_comparison(folder, root, args.records, args.runs, not args.untallied)

        print("peak memory (maximum resident set) and time, one run each:")
        for scale in scales:
            folder = folders[scale]
            cwd = folder.parent.parent
            pupils = args.pupils * scale
            figures = []
            for label, extra in (("table", []), ("--html", ["--html", str(root / "bilan.html")]),
                                 ("--csv-parties", ["--csv-parties", str(root / "parties.csv")])):
                kib, seconds = peak_kib(bilan + extra, cwd)
                figures.append(f"{label} {kib / 1024:5.1f} MiB {seconds:6.2f} s ({seconds / pupils * 1e6:5.0f} µs/pupil)")
            print(f"  {scale:>3}x {pupils:>7} pupils: " + "; ".join(figures), flush=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
