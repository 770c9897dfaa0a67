"""Shared by the scripts that run zedix-bilan: where it is, the state of a folder to
compare before and after a run, and its CSV files read with Python's own reader."""

import csv
import io
import os
import stat
from pathlib import Path

from zedix_e2e import BINARY

BILAN = Path(os.environ.get("ZEDIX_BILAN_BINARY", BINARY.parent / "zedix-bilan")).resolve()


def snapshot(folder):
    """Names, kinds, sizes, bytes and modification times of everything in the folder."""
    state = {}
    for path in sorted(Path(folder).rglob("*")):
        info = path.lstat()
        content = path.read_bytes() if stat.S_ISREG(info.st_mode) and info.st_size < 1 << 20 else None
        state[str(path.relative_to(folder))] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode),
                                                info.st_size, info.st_mtime_ns, content)
    info = Path(folder).stat()
    state["."] = (info.st_mode, info.st_mtime_ns)
    return state


def read_csv(data):
    """The records of a CSV file as zedix-bilan writes it (bytes): BOM, \";\", RFC 4180."""
    assert data.startswith("\ufeff".encode()), "no byte-order mark"
    return list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline=""), delimiter=";"))
