#!/usr/bin/python3
"""The floor of the start-up benchmarks (bench/floor.c, built as build/bench/floor)
draws the entry screen that zedix draws, pixel for pixel: each started in an empty
working directory of its own and in one with three pupils, on the same screen,
their windows captured once drawn and compared whole. Were they to differ, the
benchmarks' ratios against the floor would price a different screen."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

from zedix_e2e import ARTIFACTS, BINARY, Zedix, main, run, screenshot, test, wait_until, window_geometry

FLOOR = Path(os.environ.get("ZEDIX_FLOOR_BINARY", BINARY.parent / "bench" / "floor")).resolve()


def settled_capture(geometry_of, timeout=20):
    """The window once two captures a moment apart are the same."""
    last = [None]

    def settled():
        left, top, width, height = geometry_of()
        image = screenshot().crop(left, top, width, height)
        same = last[0] is not None and image.rgb == last[0].rgb
        last[0] = image
        return same

    wait_until(settled, timeout, "the window to be drawn", interval=0.15)
    return last[0]


def zedix_entry(workdir):
    # Both without the accessibility bridge, as the benchmarks start them.
    with Zedix(name="floor-zedix", workdir=workdir, env={"GTK_MODULES": "", "NO_AT_BRIDGE": "1"}) as app:
        app.window()
        return settled_capture(app.geometry)


def floor_entry(workdir):
    env = dict(os.environ, LC_ALL="fr_FR.UTF-8", GTK_MODULES="", NO_AT_BRIDGE="1")
    proc = subprocess.Popen([str(FLOOR)], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def find():
            if proc.poll() is not None:
                raise AssertionError(f"the floor exited with {proc.returncode}")
            ids = run("xdotool", "search", "--onlyvisible", "--pid", proc.pid, check=False).split()
            sized = [(w, window_geometry(w)) for w in ids]
            sized = [(w, g) for w, g in sized if g and g[2] * g[3] > 10000]
            return sized[0][0] if sized else None

        wid = wait_until(find, 15, "the floor's window")
        return settled_capture(lambda: window_geometry(wid))
    finally:
        proc.terminate()
        proc.wait(5)


def compare(pupils, label):
    assert FLOOR.exists(), f"{FLOOR} is not built (cmake --build build --target floor)"
    shots = {}
    for name, take in (("zedix", zedix_entry), ("floor", floor_entry)):
        workdir = Path(tempfile.mkdtemp(prefix="zedix-floor-"))
        try:
            folder = workdir / "Eleves" / "TAVEX"
            folder.mkdir(parents=True)
            for pupil in pupils:
                (folder / pupil).write_text("Ton niveau :\n1\nTes résultats :\n", encoding="utf-8")
            shots[name] = take(workdir)
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
    zedix, floor = shots["zedix"], shots["floor"]
    if (zedix.width, zedix.height, zedix.rgb) != (floor.width, floor.height, floor.rgb):
        zedix.save_png(ARTIFACTS / f"floor-{label}-zedix.png")
        floor.save_png(ARTIFACTS / f"floor-{label}-floor.png")
        differing = sum(1 for i in range(0, min(len(zedix.rgb), len(floor.rgb)), 3)
                        if zedix.rgb[i:i + 3] != floor.rgb[i:i + 3])
        raise AssertionError(f"{label}: zedix {zedix.width}x{zedix.height}, floor {floor.width}x{floor.height}, "
                             f"{differing} pixels differ (screenshots in {ARTIFACTS})")


@test
def the_floor_draws_the_entry_screen_of_an_empty_class():
    compare([], "empty")


@test
def the_floor_draws_the_entry_screen_of_a_class():
    compare(["Zoé", "adam", "Lea"], "class")


if __name__ == "__main__":
    main()
