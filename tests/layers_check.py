#!/usr/bin/python3
"""Fails when a file of src/ includes a folder its layer may not reach.

Each folder of src/ is a layer; the table says which folders its files may include
(docs/architecture.md draws the same picture). Dependencies point one way, so an
include against the table is a cycle in the making. The GTK-free layers may not
include GTK or its libraries either; rules/ and engine/ not even GLib.

Usage: layers_check.py SRC_DIR
"""

import re
import sys
from pathlib import Path

MAY_INCLUDE = {
    "rules": {"rules"},
    "engine": {"engine", "rules"},
    "players": {"players", "rules"},
    "widgets": {"widgets", "rules"},
    "resources": {"resources"},
    "bilan": {"bilan", "players", "rules"},
    "app": {"app", "widgets", "engine", "players", "rules", "resources"},
}

TOOLKIT = re.compile(r"^(gtk|gdk|gdk-pixbuf|pango|cairo)[/.-]")
GLIB = re.compile(r"^(glib|gio|gobject)[/.-]")
NO_TOOLKIT = {"rules", "engine", "players", "bilan"}
NO_GLIB = {"rules", "engine"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def problems(src):
    found = []
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in MAY_INCLUDE:
            found.append(f"src/{folder}/: a folder the layer table does not know; add it to {Path(__file__).name}")
            continue
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".hpp", ".cpp", ".cc", ".c"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, name = match.groups()
                where = f"{path.relative_to(src.parent)}:{number}"
                if kind == '"' and "/" in name:
                    target = name.split("/", 1)[0]
                    if target in MAY_INCLUDE and target not in MAY_INCLUDE[folder]:
                        found.append(f"{where}: {folder}/ may not include {name}")
                elif kind == "<":
                    if folder in NO_TOOLKIT and TOOLKIT.match(name):
                        found.append(f"{where}: {folder}/ stays free of GTK, not <{name}>")
                    elif folder in NO_GLIB and GLIB.match(name):
                        found.append(f"{where}: {folder}/ stays plain C++, not <{name}>")
    return found


def main():
    src = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1] / "src").resolve()
    found = problems(src)
    for problem in found:
        print(problem)
    print(f"{len(found)} include(s) against the layers" if found else "the layers hold")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
