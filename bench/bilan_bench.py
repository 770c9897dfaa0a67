#!/usr/bin/python3
"""zedix-bilan against an awk script computing the same per-pupil table over the same
class folder (bench/bilan_table.awk), side by side in one run: runs alternate, and the
figure is the median of the paired ratios bilan / awk. Peak memory: the maximum
resident set of the zedix-bilan process itself (GNU time), with the table alone and
with the HTML page (which keeps the last 60 games of each pupil for the charts), for
classes of 100 and 1,000 games per pupil.

    /usr/bin/python3 bench/bilan_bench.py [--pupils 1000] [--games 1000] [--runs 10]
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


def make_class(root, pupils, games):
    """A class folder as zedix leaves it: each pupil's games from 2016 on, one a day or
    so, the level rising after each game of 10 points or more."""
    folder = root / "Eleves" / "TAVEX"
    folder.mkdir(parents=True)
    rng = random.Random(pupils * 7919 + games)
    for p in range(pupils):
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
        (folder / f"Élève {p:04d}").write_text(f"Ton niveau :\n{level}\nTes résultats :\n" + "".join(lines),
                                                encoding="utf-8")
    return folder


def timed(command, cwd):
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def peak_kib(command, cwd):
    """Maximum resident set of the command's own process, from GNU time."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, check=True, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pupils", type=int, default=1000)
    parser.add_argument("--games", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    os.environ["LC_ALL"] = "fr_FR.UTF-8"
    root = Path(tempfile.mkdtemp(prefix="zedix-bilan-bench-"))
    try:
        print(f"making {args.pupils} pupils x {args.games} games...", flush=True)
        folder = make_class(root, args.pupils, args.games)
        size = sum(f.stat().st_size for f in folder.iterdir())
        files = sorted(str(f) for f in folder.iterdir())
        bilan = [str(BILAN)]
        awk = ["awk", "-f", str(AWK_SCRIPT), *files]
        # Same rows from both (names, level, games, last date, average, best, won).
        ours = subprocess.run(bilan + ["--csv-eleves", "-"], cwd=root, capture_output=True, check=True).stdout
        theirs = subprocess.run(awk, cwd=root, capture_output=True, check=True).stdout.decode().splitlines()
        ours_rows = sorted(tuple(r.split(";")[:7]) for r in ours.decode("utf-8-sig").split("\r\n")[1:-2])
        awk_rows = sorted(tuple(r.split("\t")[:4] + [r.split("\t")[4].replace(".", ",")] + r.split("\t")[5:7])
                          for r in theirs)
        assert ours_rows == awk_rows, "zedix-bilan and awk disagree"
        timed(bilan, root), timed(awk, root)  # warm the page cache
        pairs = []
        for i in range(args.runs):
            if i % 2 == 0:
                b, a = timed(bilan, root), timed(awk, root)
            else:
                a, b = timed(awk, root), timed(bilan, root)
            pairs.append((b, a))
        ratios = [b / a for b, a in pairs]
        print(f"{args.pupils} pupils x {args.games} games, {size / 1e6:.1f} MB, {args.runs} alternating runs each")
        print(f"  zedix-bilan (table)  median {statistics.median(b for b, _ in pairs) * 1000:7.1f} ms")
        print(f"  awk (same table)     median {statistics.median(a for _, a in pairs) * 1000:7.1f} ms")
        print(f"  ratio bilan / awk    median {statistics.median(ratios):.3f} "
              f"(min {min(ratios):.3f}, max {max(ratios):.3f}; goal at most 0.5)")
        out = root / "bilan.html"
        print(f"  peak memory of zedix-bilan: table {peak_kib(bilan, root) / 1024:.1f} MiB, "
              f"with --html {peak_kib(bilan + ['--html', str(out)], root) / 1024:.1f} MiB "
              f"(page {out.stat().st_size / 1e6:.1f} MB), with --csv-parties "
              f"{peak_kib(bilan + ['--csv-parties', str(root / 'p.csv')], root) / 1024:.1f} MiB", flush=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
